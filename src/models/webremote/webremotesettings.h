#pragma once

#include <QByteArray>
#include <QObject>

namespace tafelton {

class SettingsStore;

// The web remote's stored choices: on or off (off until chosen), its port,
// this computer only or every interface, and the token every command must
// carry, made once at random and kept until the user asks for a new one.
// GUI thread only.
class WebRemoteSettings : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultPort = 8080;

    struct Choice {
        bool enabled = false;
        int port = kDefaultPort;
        bool allInterfaces = false;  // false: 127.0.0.1 and ::1 only
        bool operator==(const Choice&) const = default;
    };

    explicit WebRemoteSettings(SettingsStore& store, QObject* parent = nullptr);

    // Reads what is stored; an absent value keeps its default, a damaged one
    // throws Error naming it once the rest is read. A missing or damaged
    // token is replaced by a new one, stored.
    void readAtStart();

    const Choice& choice() const { return m_choice; }
    void setChoice(const Choice& choice);
    // 32 lower-case hexadecimal digits: 128 random bits.
    const QByteArray& token() const { return m_token; }
    // A new random token, stored; whoever held the old one is shut out.
    void renewToken();

    static QByteArray randomToken();
    static bool isToken(const QByteArray& text);

signals:
    void choiceChanged(const Choice& choice);
    void tokenChanged(const QByteArray& token);

private:
    SettingsStore& m_store;
    Choice m_choice;
    QByteArray m_token;
};

}  // namespace tafelton
