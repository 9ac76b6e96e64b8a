#pragma once

#include "gui/base/programdialog.h"

#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tafelton {

// Asks for the name and cart file of a new favourite, preset with the cart
// on the wall. OK is offered once there is a file. Its texts come from the
// language table by the components' object names and the two properties.
class AddFavouriteDialog : public ProgramDialog {
    Q_OBJECT
    // Title and filter of its cart open dialog.
    Q_PROPERTY(QString openDialogTitle MEMBER m_openDialogTitle)
    Q_PROPERTY(QString openDialogFilter MEMBER m_openDialogFilter)

public:
    explicit AddFavouriteDialog(QWidget* parent = nullptr);

    QString openDialogTitle() const { return m_openDialogTitle; }
    QString openDialogFilter() const { return m_openDialogFilter; }

    // Before each use: the file field and the chooser start at the cart on
    // the wall (empty for a new cart), the name field proposes its name.
    void prepare(const QString& currentCartFile);
    // Name and file as the last OK left them; kept between uses.
    QString favouriteName() const { return m_favName; }
    QString favouriteFile() const { return m_favFile; }

public slots:
    // Browse for a cart file: a file picked replaces the file and the name.
    void browse();
    // OK takes the two fields over as favouriteName and favouriteFile.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFile(const QString& path);

    QFrame* m_fieldsPanel = nullptr;
    QLabel* m_nameLabel = nullptr;  // before the name
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_okButton = nullptr;      // OK
    QPushButton* m_cancelButton = nullptr;  // Cancel
    QString m_openDialogTitle;
    QString m_openDialogFilter;
    QString m_chooserFile;  // where the cart chooser starts
    QString m_favName;
    QString m_favFile;
};

}  // namespace tafelton
