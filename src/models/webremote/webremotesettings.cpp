/*
 * Holds the web remote's choices and token in memory and keeps the settings store in step with
 * them. readAtStart loads both and makes good a missing token; afterwards setChoice and renewToken
 * each replace one part, store it and signal it. The members are assigned whether or not the
 * store's key opens, so the running program follows the new values either way. readAtStart signals
 * a changed choice but not the token it settles on.
 */
#include "models/webremote/webremotesettings.h"

#include "models/base/errors.h"
#include "models/settings/settingsstore.h"
#include "models/settings/storedsettings.h"

#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <functional>

namespace tafelton {

namespace {
const QString kEnabled = QStringLiteral("webremote");
const QString kPort = QStringLiteral("webremoteport");
const QString kAllInterfaces = QStringLiteral("webremoteallinterfaces");
const QString kToken = QStringLiteral("webremotetoken");
}  // namespace

WebRemoteSettings::WebRemoteSettings(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

QByteArray WebRemoteSettings::randomToken()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Four words of four bytes make 16 bytes, and toHex writes them as 32 lower-case digits, the
    // form isToken accepts.
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof words).toHex();
}

bool WebRemoteSettings::isToken(const QByteArray& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

void WebRemoteSettings::readAtStart()
{
    QStringList problems;
    Choice choice = m_choice;
    QByteArray token;
    if (m_store.openKey(kSettingsKey, true)) {
        // Each value has its own catch: a stored port of 70000 adds a message and leaves
        // choice.port alone, and the values after it are still read.
        const auto read = [&](const QString& name, const std::function<void()>& apply) {
            if (!m_store.valueExists(name))
                return;
            try {
                apply();
            } catch (const Error& e) {
                problems << e.message();
            }
        };
        read(kEnabled, [&] { choice.enabled = m_store.readInteger(kEnabled) == 1; });
        read(kPort, [&] {
            const std::int32_t port = m_store.readInteger(kPort);
            if (port < 1 || port > 65535)
                throw Error(
                    QStringLiteral("The setting \"%1\" holds %2, which is not from 1 to 65535.").arg(kPort).arg(port));
            choice.port = port;
        });
        read(kAllInterfaces, [&] { choice.allInterfaces = m_store.readInteger(kAllInterfaces) == 1; });
        read(kToken, [&] { token = m_store.readString(kToken).toLatin1(); });
        m_store.closeKey();
    }
    if (!isToken(token)) {
        // Made once, on the first start (or when the stored one is damaged):
        // a device that scanned the code keeps working across restarts.
        token = randomToken();
        storeString(m_store, kToken, QString::fromLatin1(token));
    }
    m_token = token;
    if (!(choice == m_choice)) {
        m_choice = choice;
        emit choiceChanged(m_choice);
    }
    // Thrown last, when the token and the readable choices are already in place, so a caller that
    // catches it can go on.
    if (!problems.isEmpty())
        throw Error(problems.join(QLatin1Char('\n')));
}

void WebRemoteSettings::setChoice(const Choice& choice)
{
    Choice wanted = choice;
    // An out-of-range port moves to the nearest end here (0 becomes 1, 70000 becomes 65535), where
    // readAtStart refuses it.
    wanted.port = std::clamp(wanted.port, 1, 65535);
    if (m_store.openKey(kSettingsKey, true)) {
        m_store.writeInteger(kEnabled, wanted.enabled ? 1 : 0);
        m_store.writeInteger(kPort, wanted.port);
        m_store.writeInteger(kAllInterfaces, wanted.allInterfaces ? 1 : 0);
        m_store.closeKey();
    }
    m_choice = wanted;
    emit choiceChanged(m_choice);
}

void WebRemoteSettings::renewToken()
{
    m_token = randomToken();
    storeString(m_store, kToken, QString::fromLatin1(m_token));
    emit tokenChanged(m_token);
}

}  // namespace tafelton
