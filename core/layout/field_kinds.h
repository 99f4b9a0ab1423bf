#pragma once
// Guesses from a data field's name and sample whether it holds a barcode number or a price, so
// that a field can become a fitting element without asking the user.
#include "core/model/model.h"

namespace orvanta {

// A barcode word in the name ("ברקוד", "barcode", "ean" anywhere, any case), or a sample that is
// only digits, blanks aside, with the length of an EAN-8 or EAN-13 with or without its check digit.
bool _looks_barcode(const FieldDef& f);

// A price word in the name ("מחיר" or "price" anywhere, any case); the sample is not looked at.
bool _looks_price(const FieldDef& f);

} // namespace orvanta
