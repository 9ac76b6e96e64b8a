#include "testsupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdlib>
#include <thread>

namespace tafelton::test {

std::string fixturePath(const std::string& name)
{
    const char* folder = std::getenv("TAFELTON_FIXTURES");
    return std::string(folder ? folder : "fixtures") + "/" + name;
}

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

}  // namespace tafelton::test
