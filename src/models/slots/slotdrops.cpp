/*
 * Works out what dragged files would do at the slot under the pointer, and does it once they are
 * dropped. Planning only reads the wall, so it can be repeated at every pointer move; a drop plans
 * again and so acts on the wall as it is by then. Audio is assigned through SlotPresses, a cart is
 * opened through CartDocument, and whatever was refused or left over ends in a message.
 */
#include "models/slots/slotdrops.h"

#include "models/base/dialogservice.h"
#include "models/documents/cartdocument.h"
#include "models/i18n/languagelines.h"
#include "models/slots/slotpresses.h"
#include "wall/cartwall.h"

#include <QDir>
#include <QUrl>
#include <algorithm>

namespace tafelton {

namespace {

// A message lists this many names at most; a long drop ends in "…".
constexpr int kNamesShown = 10;

QString nameList(const QStringList& paths)
{
    QStringList names;
    // With 12 paths, the first ten are listed and "…" follows as an eleventh line.
    for (const QString& path : paths.mid(0, kNamesShown))
        names << QDir::toNativeSeparators(path);
    if (paths.size() > kNamesShown)
        names << QStringLiteral("…");
    return names.join(QLatin1Char('\n'));
}

}  // namespace

bool isCartFileName(const QString& path)
{
    return path.endsWith(QStringLiteral(".cart"), Qt::CaseInsensitive);
}

SlotDrops::SlotDrops(CartWall& wall, CartDocument& document, SlotPresses& presses, const LanguageLines& lines,
                     DialogService& dialogs, QWidget* dialogParent)
    : m_wall(wall),
      m_document(document),
      m_presses(presses),
      m_lines(lines),
      m_dialogs(dialogs),
      m_dialogParent(dialogParent)
{}

DropPlan SlotDrops::plan(const QList<QUrl>& urls, int slot) const
{
    DropPlan plan;
    if (urls.isEmpty())
        return plan;  // text, pictures: nothing this window takes
    bool remote = false;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            plan.files << url.toLocalFile();
        else
            remote = true;
    }
    const qsizetype carts = std::count_if(plan.files.cbegin(), plan.files.cend(), isCartFileName);
    // Returns a copy of the plan as filled so far, so a refusal still carries the files and any
    // targets already set.
    auto refuse = [&plan](LanguageLine line) {
        plan.action = DropPlan::Action::Refuse;
        plan.reasonLine = line;
        return plan;
    };

    // Files the program cannot reach, or a cart among other files: which
    // one was meant is not for the program to guess.
    if (remote || plan.files.isEmpty() || (carts > 0 && plan.files.size() > 1))
        return refuse(LanguageLine::WrongDrop);
    // After the check above, one cart means it is the only file. The slot is looked at only later,
    // so a cart opens wherever it lands.
    if (carts == 1) {
        plan.action = DropPlan::Action::OpenCart;
        return plan;
    }
    if (!SlotTable::isValidSlot(slot))
        return plan;  // audio between the slots lands nowhere
    // A playing slot refuses the whole drop, even when empty slots follow it.
    if (m_wall.isPlaying(slot)) {
        plan.targets = {slot};
        return refuse(LanguageLine::DropOnPlayingSlot);
    }
    plan.action = DropPlan::Action::AssignAudio;
    plan.targets.push_back(slot);
    // Three files dropped on slot 5, with 6 assigned and 7 and 8 empty, give targets 5, 7, 8. The
    // search stops at the last slot without wrapping round, so there can be fewer targets than
    // files.
    for (int next = slot + 1; next <= kSlotCount && plan.targets.size() < static_cast<std::size_t>(plan.files.size());
         ++next) {
        if (!m_wall.items()[next].isAssigned())
            plan.targets.push_back(next);
    }
    return plan;
}

void SlotDrops::drop(const QList<QUrl>& urls, int slot)
{
    const DropPlan planned = plan(urls, slot);
    switch (planned.action) {
    // An ignored plan, such as audio released between the slots, still gets a message here.
    case DropPlan::Action::Ignore: tell(m_lines[LanguageLine::WrongDrop]); break;
    case DropPlan::Action::Refuse: tell(m_lines[planned.reasonLine]); break;
    case DropPlan::Action::OpenCart: openCart(planned.files.first()); break;
    case DropPlan::Action::AssignAudio: assignAll(planned); break;
    }
}

void SlotDrops::assignAll(const DropPlan& plan)
{
    QStringList notAudio;
    QStringList noSlot;
    std::size_t target = 0;
    for (const QString& file : plan.files) {
        // Once the targets are used up, the remaining files are not tried, so they are listed as
        // lacking a slot whether or not they are audio. With targets 5 and 7 and files a, b, c,
        // where b does not open, a goes to 5 and c to 7.
        if (target >= plan.targets.size()) {
            noSlot << file;
            continue;
        }
        // A file that cannot be opened leaves its slot free for the next one.
        if (m_presses.assignFile(plan.targets[target], file))
            ++target;
        else
            notAudio << file;
    }
    // At most one message appears, with a part for each kind of leftover; a drop assigned in full
    // shows none.
    QStringList parts;
    if (!notAudio.isEmpty())
        parts << m_lines[LanguageLine::DroppedNotAudio] + QLatin1Char('\n') + nameList(notAudio);
    if (!noSlot.isEmpty())
        parts << m_lines[LanguageLine::DroppedNoEmptySlot] + QLatin1Char('\n') + nameList(noSlot);
    if (!parts.isEmpty())
        tell(parts.join(QStringLiteral("\n\n")));
}

void SlotDrops::openCart(const QString& path)
{
    m_document.openGivenCart(path);
}

void SlotDrops::tell(const QString& text)
{
    m_dialogs.information(m_dialogParent, text);
}

}  // namespace tafelton
