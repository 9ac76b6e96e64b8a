#pragma once

// A wall window with its web remote listening on a free loopback port, and
// a plain HTTP client that speaks to it the way curl or a button deck does.

#include "gui/mainwindow/wallwindow.h"
#include "models/settings/storedsettings.h"
#include "scripteddialogs.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tafelton::test {

// A TCP port nobody listens on right now.
inline int freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct HttpAnswer {
    int status = 0;  // 0: no answer
    QByteArray head;
    QByteArray body;
    bool closed = false;  // the server closed the connection after it

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

// Sends the bytes on a new connection and reads one answer; the GUI thread
// turns meanwhile, so commands that need it are answered too.
inline HttpAnswer exchange(int port, const QByteArray& request)
{
    HttpAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!waitUntil([&] {
            return socket.state() == QAbstractSocket::ConnectedState
                || socket.error() != QAbstractSocket::UnknownSocketError;
        })
        || socket.state() != QAbstractSocket::ConnectedState)
        return answer;
    socket.write(request);
    QByteArray got;
    const auto complete = [&] {
        got += socket.readAll();
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0)
            return socket.state() != QAbstractSocket::ConnectedState;
        answer.head = got.left(end);
        const qsizetype length = answer.header("content-length").toLongLong();
        return got.size() >= end + 4 + length;
    };
    if (!waitUntil(complete, std::chrono::milliseconds(5000)))
        return answer;
    const qsizetype end = got.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    answer.head = got.left(end);
    answer.body = got.mid(end + 4);
    answer.status = answer.head.mid(9, 3).toInt();
    answer.closed = answer.header("connection") == "close";
    return answer;
}

inline QByteArray request(const QByteArray& method, const QByteArray& path, int port, const QByteArray& token = {},
                          const QByteArray& body = {}, const QByteArray& extra = {})
{
    QByteArray bytes = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    if (!token.isEmpty())
        bytes += "X-Tafelton-Token: " + token + "\r\n";
    bytes += extra;
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return bytes;
}

class WebRemoteFixture : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    std::unique_ptr<WallWindow> wallWindow;
    int port = 0;

    void SetUp() override
    {
        writeEnglishOnly(program.path(), {{189, QStringLiteral("Not connected")}});
        QDir().mkpath(program.filePath(QStringLiteral("web")));
        for (const char* name : {"index.html", "remote.css", "remote.js"})
            QFile::copy(QStringLiteral(TAFELTON_SOURCE_WEB_DIR "/") + QLatin1String(name),
                        program.filePath(QStringLiteral("web/")) + QLatin1String(name));
        port = freeTcpPort();
        start(true);
    }

    // A window as the program builds it, the web remote on or off as stored.
    void start(bool webRemote)
    {
        wallWindow.reset();
        {
            SettingsStore store(config.path());
            storeInteger(store, QStringLiteral("webremote"), webRemote ? 1 : 0);
            storeInteger(store, QStringLiteral("webremoteport"), port);
        }
        wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        wallWindow->setProgramFolder(program.path());
        wallWindow->createDialogs();
        ASSERT_TRUE(wallWindow->runStartup());
    }
    QByteArray token() { return wallWindow->webRemoteSettings().token(); }
    void assign(int slot)
    {
        ASSERT_TRUE(wallWindow->wall().assignFile(slot, QString::fromStdString(fixturePath("tone_44k.wav"))));
    }
};

}  // namespace tafelton::test
