/*
 * Checks the icon data as a whole: the categories list 72 distinct ids, and the path table holds
 * exactly those ids, each with two different drawings. countSubpaths walks a drawing command by
 * command and returns a count, or -1 and a reason. The last test feeds it broken paths and a good
 * one, because the drawing test proves no more than this checker can detect.
 */
#include "core/tagicons/TagIconSet.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

/// Checks one path against the drawing grammar: absolute M, L, C, Q, Z with
/// their exact number counts, plain decimals with at most 4 decimals,
/// single spaces, every subpath closed. Returns the number of subpaths, or
/// -1 with a reason.
int countSubpaths(const QString& path, std::string* reason)
{
    // The second group swallows everything up to the next known letter, so an unknown one such as
    // H or l lands among the numbers and fails there.
    static const QRegularExpression command(u"([MLCQZ])([^MLCQZ]*)"_qs);
    static const QRegularExpression number(u"^-?\\d+(\\.\\d{1,4})?$"_qs);
    const QHash<QChar, int> arity { { u'M', 2 }, { u'L', 2 }, { u'C', 6 }, { u'Q', 4 }, { u'Z', 0 } };
    qsizetype consumed = 0;
    int subpaths = 0;
    bool open = false;
    auto it = command.globalMatch(path);
    while (it.hasNext()) {
        const auto m = it.next();
        // Matching skips text it can't use. As a command takes all that follows it, such a gap can
        // appear only before the first command.
        if (m.capturedStart() != consumed)
            return *reason = "stray text", -1;
        consumed = m.capturedEnd();
        const QChar op = m.captured(1).at(0);
        const QString args = m.captured(2);
        // Splitting an empty string would give one empty part and make Z fail its count of 0.
        // Empty parts are otherwise kept on purpose: "1  1" splits into three and is refused.
        const QStringList numbers = args.isEmpty() ? QStringList() : args.split(u' ');
        if (numbers.size() != arity.value(op))
            return *reason = "wrong number count", -1;
        for (const QString& n : numbers) {
            if (!number.match(n).hasMatch())
                return *reason = "bad number " + n.toStdString(), -1;
            // Both ends are allowed, and control points of C and Q are held to the same limits as
            // end points.
            if (n.toDouble() < -3 || n.toDouble() > 259)
                return *reason = "outside the box", -1;
        }
        if (op == u'M') {
            if (open)
                return *reason = "subpath not closed", -1;
            open = true;
        } else if (!open) {
            return *reason = "drawing without M", -1;
        } else if (op == u'Z') {
            open = false;
            ++subpaths;
        }
    }
    // An empty path has no match and passes the length comparison with 0 on both sides; the check
    // for M is what refuses it.
    if (consumed != path.size() || !path.startsWith(u'M'))
        return *reason = "does not start with M", -1;
    if (open)
        return *reason = "last subpath not closed", -1;
    return subpaths;
}

TEST(TagIconSet, CategoriesHoldTheCatalogue)
{
    const auto& categories = TagIconSet::categories();
    ASSERT_EQ(categories.size(), 13);
    EXPECT_EQ(categories.first().id, u"food-drinks"_qs);
    EXPECT_EQ(categories.first().icons.first(), u"food-drinks"_qs);
    EXPECT_EQ(categories.last(), (TagIconSet::Category { u"other"_qs, { u"other"_qs } }));

    static const QRegularExpression idForm(u"^[a-z]+(-[a-z]+)*$"_qs);
    QSet<QString> ids;
    qsizetype count = 0;
    for (const auto& category : categories) {
        for (const QString& id : category.icons) {
            EXPECT_TRUE(idForm.match(id).hasMatch()) << id.toStdString();
            ids.insert(id);
            ++count;
        }
    }
    EXPECT_EQ(count, 72);
    // count adds up listings and the set keeps distinct ids, so a repeated id would make the two
    // totals differ.
    EXPECT_EQ(ids.size(), 72); // each id in exactly one category

    QSet<QString> pathIds;
    for (auto it = TagIconSet::paths().cbegin(); it != TagIconSet::paths().cend(); ++it)
        pathIds.insert(it.key());
    EXPECT_EQ(pathIds, ids);
}

TEST(TagIconSet, EveryDrawingFitsTheGrammar)
{
    int subpaths = 0;
    for (auto it = TagIconSet::paths().cbegin(); it != TagIconSet::paths().cend(); ++it) {
        const std::string id = it.key().toStdString();
        EXPECT_NE(it->regular, it->fill) << id;
        for (const QString& path : { it->regular, it->fill }) {
            std::string reason;
            const int count = countSubpaths(path, &reason);
            EXPECT_GT(count, 0) << id << ": " << reason;
            // A failed path returns -1 and must not lower the total.
            subpaths += std::max(count, 0);
        }
    }
    // 72 ids with two drawings each give 144 paths of at least one subpath, so a higher total
    // shows that some drawings have several.
    EXPECT_GT(subpaths, 144);
}

TEST(TagIconSet, LooksUpIdsExactly)
{
    const auto& paths = TagIconSet::paths();
    ASSERT_TRUE(paths.contains(u"cafe"_qs));
    EXPECT_FALSE(paths.value(u"cafe"_qs).regular.isEmpty());
    EXPECT_FALSE(paths.value(u"cafe"_qs).fill.isEmpty());
    for (const QString& id : { u"Cafe"_qs, u"café"_qs, QString() })
        EXPECT_FALSE(paths.contains(id)) << id.toStdString();
}

TEST(TagIconSet, GrammarCheckRejectsBadPaths)
{
    // The checker itself must catch what the generator must never write.
    const QString bad[] = { u"M0 0L1 1"_qs, u"L1 1Z"_qs, u"M0 0l1 1Z"_qs, u"M0 0H1Z"_qs, u"M0 0L1  1Z"_qs,
        u"M0 0L1.12345 1Z"_qs, u"M0 0L1e2 1Z"_qs, u"M0 0C1 1Z"_qs, u"M0 0L1 1M2 2L3 3Z"_qs };
    for (const QString& path : bad) {
        std::string reason;
        EXPECT_EQ(countSubpaths(path, &reason), -1) << path.toStdString();
    }
    std::string reason;
    // The first subpath uses M, L, Q, C and Z and a negative number, the second is M, L, Z, hence
    // 2.
    EXPECT_EQ(countSubpaths(u"M23.47 111.47L60.46 111.47Q1 2 3 4C1 2 3 4 5 -1.5ZM0 0L1 1Z"_qs, &reason), 2);
}

} // namespace
