/*
 * Checks two helpers for cart paths: one completes the extension for saving, the other cuts a path
 * down to its file name.
 */
#include "models/documents/documentnames.h"

#include <gtest/gtest.h>

using namespace tafelton;

TEST(DocumentNames, SaveAsCompletesTheExtension)
{
    // The ending is compared with its case, so .CART gets .cart appended.
    const struct {
        const char* entered;
        const char* written;
    } cases[] = {
        {"/shows/show", "/shows/show.cart"},
        {"/shows/show.CART", "/shows/show.CART.cart"},
        {"/shows/show.cart", "/shows/show.cart"},
        {"/shows/show.carts", "/shows/show.carts"},
        {"/shows/show.cart.bak", "/shows/show.cart.bak.cart"},
        {"/my.shows/show", "/my.shows/show.cart"},
        {"show", "show.cart"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeCartPath(QString::fromUtf8(c.entered)).toStdString(), c.written);
}

TEST(DocumentNames, FileNamePart)
{
    EXPECT_EQ(fileNamePart(QStringLiteral("/shows/morning.cart")), QStringLiteral("morning.cart"));
    EXPECT_EQ(fileNamePart(QStringLiteral("morning.cart")), QStringLiteral("morning.cart"));
    // A backslash is no separator, so the whole text comes back.
    EXPECT_EQ(fileNamePart(QStringLiteral("C:\\x\\a.cart")), QStringLiteral("C:\\x\\a.cart"));
}
