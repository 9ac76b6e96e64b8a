#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace tafelton {

// Shows the program's name, version, rights and terms, and offers the
// manual. Name, version and rights keep their texts in every language; the
// others come from the language table by the components' object names.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The language whose manual the two buttons open; set before each showing.
    QString manualLanguage() const { return m_manualLanguage; }
    void setManualLanguage(const QString& id) { m_manualLanguage = id; }

signals:
    // Either button: the manual of manualLanguage() is to be opened. The box
    // stays open.
    void manualRequested(const QString& languageId);

public slots:
    // Show readme, Show licence: both open the manual.
    void requestManual() { emit manualRequested(m_manualLanguage); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_manualLanguage;
    QLabel* m_programIcon = nullptr;
    QLabel* m_productName = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_rights = nullptr;
    QLabel* m_comments = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_readmeButton = nullptr;   // readme
    QPushButton* m_licenceButton = nullptr;  // licence
};

}  // namespace tafelton
