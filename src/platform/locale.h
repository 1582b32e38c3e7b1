#pragma once

class QTranslator;

namespace mirtal {

// The decimal separator of the user's regional setting (LC_ALL, LC_NUMERIC, LANG);
// "." when the setting gives none that a single character can hold.
char SystemDecimalSeparator();

// Qt's own texts (the file chooser, the message boxes' buttons, an edit's context menu)
// in Russian, as the windows are, whatever the user's language: qtbase_ru.qm from
// translations/ beside the program, which the Windows edition ships, or from Qt's own
// translations folder elsewhere. The translator installed, or nullptr when the file is
// not there.
QTranslator* InstallQtTranslation();

}  // namespace mirtal
