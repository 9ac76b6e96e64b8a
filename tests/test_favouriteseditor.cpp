/*
 * Runs the favourites editor model through short scripts of user actions and checks the rows,
 * selection, offered controls and name text that result. Each case in the first test opens a fresh
 * model, applies its operations in order and compares the end state once. The second test keeps
 * one model through a longer sequence to check that file paths travel with their rows.
 */
#include "models/favourites/favouriteseditormodel.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {

using Op = std::function<void(FavouritesEditorModel&)>;

// Derives each path from the name, so "a" gets /carts/a.cart and a path that ended up on the wrong
// row would show.
std::vector<Favourite> named(const QStringList& names)
{
    std::vector<Favourite> list;
    for (const QString& name : names)
        list.push_back({name, QStringLiteral("/carts/") + name + QStringLiteral(".cart")});
    return list;
}

QStringList namesOf(const FavouritesEditorModel& model)
{
    QStringList names;
    for (const Favourite& e : model.rows())
        names << e.name;
    return names;
}

// Which controls are offered, as letters: n name field, r re-point, x delete,
// u up, d down, a add.
std::string offered(const FavouritesEditorControls& c)
{
    // The array order fixes the letter order, so expected strings must list letters as n, r, x, u,
    // d, a: a middle row gives "nrxuda", an only row "nrxa".
    const std::pair<bool, char> flags[] = {{c.nameField, 'n'}, {c.repoint, 'r'}, {c.remove, 'x'},
                                           {c.up, 'u'},        {c.down, 'd'},    {c.add, 'a'}};
    std::string s;
    for (const auto& [on, letter] : flags)
        if (on)
            s += letter;
    return s;
}

const Op up = [](FavouritesEditorModel& m) { m.moveUp(); };
const Op down = [](FavouritesEditorModel& m) { m.moveDown(); };
const Op removeRow = [](FavouritesEditorModel& m) { m.remove(); };
Op select(int row)
{
    return [row](FavouritesEditorModel& m) { m.selectRow(row); };
}
Op rename(const char* name)
{
    // The lambda keeps the pointer, not a copy of the text, so the argument must outlive the
    // operation, as a string literal does.
    return [name](FavouritesEditorModel& m) { m.rename(QString::fromUtf8(name)); };
}
Op add(const char* path)
{
    return [path](FavouritesEditorModel& m) { m.add(QString::fromUtf8(path)); };
}

}  // namespace

TEST(FavouritesEditor, OperationsGiveRowsSelectionAndControls)
{
    const struct {
        const char* what;
        QStringList list;
        std::vector<Op> ops;
        QStringList rows;
        // Counted from 1, with 0 for no selection. Deleting row 2 of four keeps 2, now on "c",
        // while deleting row 3 of three falls back to 2.
        int selected;
        const char* controls;
        // With no row selected this can differ from every row: typing "z" after selecting row 5 of
        // a one-row grid changes the text but leaves the row as "a".
        const char* nameText;
    } cases[] = {
        {"opened empty", {}, {}, {}, 0, "a", ""},
        {"opened with three", {"a", "b", "c"}, {}, {"a", "b", "c"}, 1, "nrxda", "a"},
        {"row 2 of four deleted", {"a", "b", "c", "d"}, {select(2), removeRow}, {"a", "c", "d"}, 2, "nrxuda", "c"},
        {"then typing renames the row that moved up",
         {"a", "b", "c", "d"},
         {select(2), removeRow, rename("C2")},
         {"a", "C2", "d"},
         2,
         "nrxuda",
         "C2"},
        {"last of three deleted", {"a", "b", "c"}, {select(3), removeRow}, {"a", "b"}, 2, "nrxua", "b"},
        {"only entry deleted: the name stays, disabled", {"a"}, {removeRow}, {}, 0, "a", "a"},
        {"row 1 moved down twice", {"a", "b", "c"}, {down, down}, {"b", "c", "a"}, 3, "nrxua", "a"},
        {"down on the last row does nothing", {"a", "b"}, {select(2), down}, {"a", "b"}, 2, "nrxua", "b"},
        {"up on row 1 does nothing", {"a", "b"}, {up}, {"a", "b"}, 1, "nrxda", "a"},
        {"moved up and renamed", {"a", "b", "c"}, {select(3), up, rename("")}, {"a", "", "b"}, 2, "nrxuda", ""},
        {"added: named after the file, selected",
         {"a"},
         {add("/carts/late night.cart")},
         {"a", "late night"},
         2,
         "nrxua",
         "late night"},
        {"added to an empty grid", {}, {add("/x/show.v2.cart")}, {"show.v2"}, 1, "nrxa", "show.v2"},
        {"cancelled chooser adds nothing", {"a"}, {add("")}, {"a"}, 1, "nrxa", "a"},
        {"header or a row beyond the grid: none", {"a", "b"}, {select(0)}, {"a", "b"}, 0, "a", "a"},
        {"renaming with none selected changes no row", {"a"}, {select(5), rename("z")}, {"a"}, 0, "a", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FavouritesEditorModel model;
        model.open(named(c.list));
        for (const Op& op : c.ops)
            op(model);
        EXPECT_EQ(namesOf(model), c.rows);
        EXPECT_EQ(model.selectedRow(), c.selected);
        EXPECT_EQ(offered(model.controls()), c.controls);
        EXPECT_EQ(model.nameText(), QString::fromUtf8(c.nameText));
    }
}

TEST(FavouritesEditor, RowsKeepTheirPathsThroughMovesAndRepoints)
{
    FavouritesEditorModel model;
    model.open(named({"a", "b", "c"}));
    model.selectRow(2);
    model.repoint(QStringLiteral("/elsewhere/new.cart"));
    model.repoint(QString());  // cancelled
    model.moveUp();
    model.selectRow(3);
    model.remove();
    // "b" moved above "a" and took its new path along, the null re-point left that path alone, and
    // the removal hit "c", which was still third.
    const std::vector<Favourite> expected = {{"b", "/elsewhere/new.cart"}, {"a", "/carts/a.cart"}};
    EXPECT_EQ(model.rows(), expected);

    // Opening again starts from the list, not from what was left.
    model.open(named({"x"}));
    EXPECT_EQ(namesOf(model), QStringList{"x"});
    EXPECT_EQ(model.nameText(), QStringLiteral("x"));
    // Opening an empty list clears the name text, whereas deleting the only row leaves it in
    // place.
    model.open({});
    EXPECT_EQ(model.nameText(), QString());
}
