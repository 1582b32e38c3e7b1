#pragma once

namespace mirtal {

// The decimal separator of the user's regional setting (LC_ALL, LC_NUMERIC, LANG);
// "." when the setting gives none that a single character can hold.
char SystemDecimalSeparator();

}  // namespace mirtal
