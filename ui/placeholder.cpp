// Replaced by the first screen module.
