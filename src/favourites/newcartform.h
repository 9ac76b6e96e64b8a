#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tafelton {

// Asks for the name and file of a new favourite. Its texts come from the
// language table by the components' object names and the two properties.
class Tnewcartform : public QDialog {
    Q_OBJECT
    // Title and filter of its cart open dialog.
    Q_PROPERTY(QString openDialogTitle MEMBER m_openDialogTitle)
    Q_PROPERTY(QString openDialogFilter MEMBER m_openDialogFilter)

public:
    explicit Tnewcartform(QWidget* parent = nullptr);

    QString openDialogTitle() const { return m_openDialogTitle; }
    QString openDialogFilter() const { return m_openDialogFilter; }

private:
    QLabel* Label2 = nullptr;  // before the name
    QLineEdit* NameEdit = nullptr;
    QLineEdit* FileEdit = nullptr;
    QPushButton* BtnSearch = nullptr;
    QPushButton* Button2 = nullptr;  // OK
    QPushButton* Button3 = nullptr;  // Cancel
    QString m_openDialogTitle;
    QString m_openDialogFilter;
};

}  // namespace tafelton
