// Replaced by the first platform module.
