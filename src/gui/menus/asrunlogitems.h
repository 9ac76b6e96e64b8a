#pragma once

#include <QObject>

class QAction;
class QLabel;

namespace tafelton {

class AsRunLog;
class AsRunLogWindow;
class LanguageLines;

// Options › As-run log… and the tool strip's indicator that the log is
// off (the file and the reason in its tip) or has let plays go. GUI thread
// only.
class AsRunLogItems : public QObject {
    Q_OBJECT

public:
    AsRunLogItems(AsRunLog& log, const LanguageLines& lines, QAction* item, QLabel* indicator,
                  QObject* parent = nullptr);

    // The window, once it has been created.
    void setWindow(AsRunLogWindow* window) { m_window = window; }
    void openWindow();
    // The indicator as the log stands, in the language in use.
    void showState();

private:
    AsRunLog& m_log;
    const LanguageLines& m_lines;
    QLabel* m_indicator;
    AsRunLogWindow* m_window = nullptr;
};

}  // namespace tafelton
