#pragma once

#include "models/i18n/languagelines.h"

#include <QMetaProperty>
#include <span>

class QObject;

namespace tafelton {

// One place in the interface that shows a language line: the window (its
// object name), the component inside it (its object name) and the Qt
// property that holds the text.
struct LanguageRow {
    const char* window;
    const char* component;  // nullptr: the window itself
    const char* property;
    LanguageLine line;
    bool dropAccelerator = false;  // a menu caption shown where no menu is
};

// Every line that applyLines copies into the interface, window by window.
// Lines read at the moment of use (messages, file dialogs, the failure word,
// the key map, the window caption) are not here. A new dialog adds its rows
// and nothing else: applyLines finds it below the main window by its object
// name.
std::span<const LanguageRow> languageTable();

// Where a row's text goes below root: the object and its property. No object
// when the row's window or component is not there, or has no such property.
struct LanguageTarget {
    QObject* object = nullptr;
    QMetaProperty property;
};
LanguageTarget findLanguageTarget(QObject* root, const LanguageRow& row);

// Copies the lines into every component of the table found below root (the
// main window, whose dialogs are its children). Rows of a dialog that has not
// been created are passed over.
void applyLanguageTable(QObject* root, const LanguageLines& lines);

}  // namespace tafelton
