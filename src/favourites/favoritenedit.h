#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTableWidget;

namespace tafelton {

// Edits the list of favourites: a grid of cart file and name. Its texts come
// from the language table by the components' object names and the
// properties.
class TFavoritenEdit : public QDialog {
    Q_OBJECT
    // Title and filter of its cart open dialog.
    Q_PROPERTY(QString openDialogTitle MEMBER m_openDialogTitle)
    Q_PROPERTY(QString openDialogFilter MEMBER m_openDialogFilter)
    // The grid's column headers: the cart file, the name.
    Q_PROPERTY(QString fileColumnHeader READ fileColumnHeader WRITE setFileColumnHeader)
    Q_PROPERTY(QString nameColumnHeader READ nameColumnHeader WRITE setNameColumnHeader)

public:
    explicit TFavoritenEdit(QWidget* parent = nullptr);

    QString openDialogTitle() const { return m_openDialogTitle; }
    QString openDialogFilter() const { return m_openDialogFilter; }
    QString fileColumnHeader() const;
    void setFileColumnHeader(const QString& text);
    QString nameColumnHeader() const;
    void setNameColumnHeader(const QString& text);

private:
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // change the file of the selected favourite
    QPushButton* Button5 = nullptr;  // OK
    QPushButton* Button6 = nullptr;  // Cancel
    QString m_openDialogTitle;
    QString m_openDialogFilter;
};

}  // namespace tafelton
