#pragma once

#include "models/asrun/asrunview.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tafelton {

class AsRunLog;
class DialogService;
class LanguageLines;

// Options › As-run log…: the plays of a chosen day or range, newest first,
// a filter by text, the totals per title, and Export CSV of what is shown.
// Not modal, so the wall stays in reach while it is open. It shows what
// AsRunView holds and hands the user's choices to it. GUI thread only.
class AsRunLogWindow : public QDialog {
    Q_OBJECT

public:
    AsRunLogWindow(AsRunLog& log, const LanguageLines& lines, DialogService& dialogs, QWidget* parent);

    // Brings the window up on today's plays, read afresh.
    void showToday();
    // Reads the chosen range again (after a change of day, or to see new plays).
    void reload();
    // Asks for a file and writes the plays shown to it as CSV.
    void exportShown();
    // The tables' headings and words again, in the language in use.
    void showLanguage() { showRows(); }

    const AsRunView& view() const { return m_view; }

private:
    void showRows();

    AsRunLog& m_log;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    AsRunView m_view;
    QLabel* m_fromLabel = nullptr;
    QDateEdit* m_from = nullptr;
    QLabel* m_toLabel = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_filterLabel = nullptr;
    QLineEdit* m_filter = nullptr;
    QTableWidget* m_plays = nullptr;
    QLabel* m_shownCount = nullptr;
    QLabel* m_lost = nullptr;
    QLabel* m_totalsLabel = nullptr;
    QTableWidget* m_totals = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

}  // namespace tafelton
