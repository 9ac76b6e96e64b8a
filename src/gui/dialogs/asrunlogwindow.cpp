/*
 * Shows the logged plays of a range of days in one table, their totals per title in a second, and
 * writes the plays to a CSV file. Data takes one path: reload() has m_view read the log for the
 * two dates, then showRows() rebuilds both tables and the counts from m_view. A change of day goes
 * through reload(), while a change of the filter text is handed to m_view and needs showRows()
 * alone. The date handlers keep the first day from falling after the last.
 */
#include "gui/dialogs/asrunlogwindow.h"

#include "models/asrun/asrunlog.h"
#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/files/atomicfile.h"
#include "models/i18n/languagelines.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tafelton {

namespace {

QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A read-only table whose clicks select whole rows. The last column takes up the spare width, so
// the columns fill the table even when their contents are narrow.
QTableWidget* table(QWidget* parent, const char* name)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->setWordWrap(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Outside text (titles, paths) is only ever shown as plain text: a table
// item never reads markup.
void fill(QTableWidget* t, const QStringList& headers, const std::vector<QStringList>& rows)
{
    // The old items go first, then the new size is set, since setItem() needs a row and column
    // that exist. A row may hold fewer cells than there are headers, and the rest stay blank;
    // cells beyond the headers would have no column to go to.
    t->clearContents();
    t->setColumnCount(static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& cells = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            t->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Comes last because the widths are measured from the items just set.
    t->resizeColumnsToContents();
}

}  // namespace

AsRunLogWindow::AsRunLogWindow(AsRunLog& log, const LanguageLines& lines, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), m_log(log), m_lines(lines), m_dialogs(dialogs), m_view(lines)
{
    setObjectName(QStringLiteral("AsRunLogWindow"));
    setModal(false);
    resize(900, 560);

    m_fromLabel = plainLabel(this, "FromLabel");
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("FromDay"));
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_fromLabel->setBuddy(m_from);
    m_toLabel = plainLabel(this, "ToLabel");
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("ToDay"));
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_toLabel->setBuddy(m_to);
    m_filterLabel = plainLabel(this, "FilterLabel");
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_filterLabel->setBuddy(m_filter);

    m_plays = table(this, "Plays");
    m_shownCount = plainLabel(this, "ShownCount");
    m_lost = plainLabel(this, "LostCount");
    m_totalsLabel = plainLabel(this, "TotalsLabel");
    m_totals = table(this, "Totals");
    m_exportButton = new QPushButton(this);
    m_exportButton->setObjectName(QStringLiteral("ExportButton"));
    // A push button in a QDialog is an auto-default one unless told otherwise, and Enter in the
    // filter field would then press it.
    m_exportButton->setAutoDefault(false);
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoDefault(false);

    auto* range = new QHBoxLayout;
    range->addWidget(m_fromLabel);
    range->addWidget(m_from);
    range->addWidget(m_toLabel);
    range->addWidget(m_to);
    range->addSpacing(16);
    range->addWidget(m_filterLabel);
    range->addWidget(m_filter, 1);
    auto* totals = new QVBoxLayout;
    totals->addWidget(m_totalsLabel);
    totals->addWidget(m_totals, 1);
    auto* tables = new QHBoxLayout;
    tables->addWidget(m_plays, 3);
    tables->addLayout(totals, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_shownCount);
    buttons->addWidget(m_lost, 1);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(tables, 1);
    layout->addLayout(buttons);

    // Moving the first day past the last pulls the last along: with a range from the 1st to the
    // 3rd, choosing the 5th as first day gives the 5th to the 5th. The range is thus in order
    // before reload() reads it.
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (m_to->date() < day) {
            // One reading for one change: the other date's own handler
            // would read the log once more.
            const QSignalBlocker quiet(m_to);
            m_to->setDate(day);
        }
        reload();
    });
    // The mirror case: with a range from the 5th to the 8th, choosing the 2nd as last day moves
    // the first day to the 2nd too.
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (m_from->date() > day) {
            const QSignalBlocker quiet(m_from);
            m_from->setDate(day);
        }
        reload();
    });
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_view.setFilter(text);
        showRows();
    });
    connect(m_exportButton, &QPushButton::clicked, this, &AsRunLogWindow::exportShown);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void AsRunLogWindow::showToday()
{
    // Both dates are set quietly, so the log is read once, by the reload() below, and not once for
    // each date. That call is needed in its own right: if the window already stands on today, no
    // date changes and no signal would come, yet new plays may have been logged.
    const QSignalBlocker fromQuiet(m_from);
    const QSignalBlocker toQuiet(m_to);
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
    show();
    raise();
    activateWindow();
    reload();
}

void AsRunLogWindow::reload()
{
    // What is in the database: the plays of the last tenth of a second
    // come with the next reading, since waiting for them here would hold up
    // a press on the wall.
    try {
        m_view.load(m_log.path(), m_from->date(), m_to->date());
    } catch (const Error& error) {
        // After a failed reading the user is told, and showRows() still runs, so the tables match
        // whatever m_view holds then.
        m_dialogs.error(this, windowTitle(), m_lines[LanguageLine::AsRunLogReadFailed].arg(error.message()));
    }
    showRows();
}

void AsRunLogWindow::showRows()
{
    // Rows are turned into text in full before fill() touches the table. Their order is the one
    // m_view gives; nothing is sorted here.
    std::vector<QStringList> plays;
    for (const PlayRow& row : m_view.shown())
        plays.push_back(m_view.cells(row));
    fill(m_plays, m_view.columnNames(), plays);
    std::vector<QStringList> totals;
    for (const AsRunView::Total& total : m_view.totals())
        totals.push_back({total.title, QString::number(total.plays), playTime(total.playedMs)});
    fill(m_totals, m_view.totalColumnNames(), totals);
    m_shownCount->setText(m_lines[LanguageLine::AsRunLogShown].arg(m_view.shown().size()));
    // A count of zero empties the label instead of announcing that nothing was lost.
    m_lost->setText(m_log.lost() ? m_lines[LanguageLine::AsRunLogLost].arg(m_log.lost()) : QString());
}

void AsRunLogWindow::exportShown()
{
    FileDialogRequest request;
    request.title = m_lines[LanguageLine::AsRunLogExportTitle];
    request.filter = m_lines[LanguageLine::AsRunLogCsvFilter];
    // Both ends are in the proposed name even when they are the same day, so a single day appears
    // twice in it.
    request.initialPath = QStringLiteral("as-run-%1-%2.csv")
                              .arg(m_from->date().toString(Qt::ISODate), m_to->date().toString(Qt::ISODate));
    const QString file = m_dialogs.saveFile(this, request);
    // An empty path means that no file was chosen, and nothing is written.
    if (file.isEmpty())
        return;
    try {
        writeFileAtomically(file, m_view.csv());
    } catch (const Error& error) {
        m_dialogs.error(this, windowTitle(), error.message());
    }
}

}  // namespace tafelton
