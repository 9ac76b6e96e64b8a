#include "app/application.h"
#include "app/errors.h"
#include "mainwindow/mainform.h"
#include "mainwindow/slotbutton.h"
#include "scripteddialogs.h"
#include "testsupport.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::fixturePath;
using tafelton::test::ScriptedDialogs;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    TMainForm form{AudioOutputKind::Driven};

    void SetUp() override
    {
        form.createDialogs();
        ASSERT_TRUE(form.FormShow());
    }
};

}  // namespace

TEST_F(MainWindowTest, ThirtyEmptyButtonsAtTheirDesignedPlaces)
{
    EXPECT_EQ(form.size(), QSize(708, 578));
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotButton* button = form.slotButton(n);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->slot(), n);
        EXPECT_EQ(button->caption(), QString::number(n) + QStringLiteral("\r\n--:--"));
        EXPECT_EQ(button->fillColor(), QColor(0x00, 0x80, 0xC0)) << n;  // 0xC08000 as BBGGRR
        EXPECT_EQ(button->accessibleName(), QString::number(n) + QStringLiteral("\n--:--"));
        const int c = (n - 1) / 10, r = (n - 1) % 10;
        EXPECT_EQ(button->geometry(), QRect(8 + 232 * c, 40 + 40 * r, 225, 33)) << n;
        EXPECT_EQ(button->font().family(), n == 1 ? QStringLiteral("Arial") : QStringLiteral("VAG Round"));
    }
}

TEST_F(MainWindowTest, SlotButtonIsAPushButtonToAccessibilityTools)
{
    form.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form.slotButton(3));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("3\n--:--"));
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Pressing it as a tool would is a click: an empty slot asks for a file.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(tafelton::test::waitUntil([&] { return !script.shown.empty(); }));  // an animated click
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("open")});
}

TEST_F(MainWindowTest, ClickAssignsPlaysAndStops)
{
    form.languageLines().set(29, QStringLiteral("Choose audio"));
    form.languageLines().set(23, QStringLiteral("Audio|*.wav;*.mp3"));
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    script.files = {path};
    form.show();
    QTest::mouseClick(form.slotButton(12), Qt::LeftButton);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].request.title, QStringLiteral("Choose audio"));
    EXPECT_EQ(script.shown[0].request.filter, QStringLiteral("Audio|*.wav;*.mp3"));
    EXPECT_EQ(form.slotButton(12)->caption(), QStringLiteral("tone_44k\r\n0:02"));

    QTest::mouseClick(form.slotButton(12), Qt::LeftButton);
    EXPECT_TRUE(form.wall().isPlaying(12));
    EXPECT_EQ(form.slotButton(12)->fillColor(), toQColor(form.wall().colors().playing));
    QTest::mouseClick(form.slotButton(12), Qt::LeftButton);
    EXPECT_FALSE(form.wall().isPlaying(12));
    EXPECT_EQ(form.slotButton(12)->fillColor(), toQColor(form.wall().colors().played));

    // The next choice starts from the file chosen last.
    script.files = {QString()};
    QTest::mouseClick(form.slotButton(13), Qt::LeftButton);
    EXPECT_EQ(script.shown.back().request.initialPath, path);
    EXPECT_FALSE(form.wall().items()[13].isAssigned());
}

TEST_F(MainWindowTest, ClosingStopsEveryStream)
{
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    for (int n : {2, 4, 6}) {
        ASSERT_TRUE(form.wall().assignFile(n, path));
        form.OnButton(n);
    }
    EXPECT_EQ(form.wall().engine().openStreamCount(), 3);
    form.show();
    EXPECT_TRUE(form.close());
    for (int n : {2, 4, 6})
        EXPECT_EQ(form.wall().stream(n), 0u);
    EXPECT_EQ(form.wall().engine().openStreamCount(), 0);
}

namespace {
class Failing : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw Error(QStringLiteral("Cannot read /x/y.cart: line 3 is not a number"));
        return QObject::event(e);
    }
};
}  // namespace

TEST(ApplicationErrors, AnErrorInAHandlerIsShownAndTheProgramGoesOn)
{
    ScriptedDialogs script;
    Failing failing;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&failing, &event));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].kind, QStringLiteral("error"));
    EXPECT_EQ(script.shown[0].title, QStringLiteral("Venlos Tafelton 2.2 Beta"));
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Cannot read /x/y.cart: line 3 is not a number"));
}

int main(int argc, char** argv)
{
    // Test discovery runs this binary at build time, display or not.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TafeltonApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
