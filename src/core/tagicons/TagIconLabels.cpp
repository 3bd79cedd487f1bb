/*
 * Looks up the texts of tag icons and finds icons by text, either as ranked results for a typed
 * query or as the single icon a tag name stands for. Both ways walk the categories of TagIconSet
 * in order and compare texts folded by TagIconResolver. The search accepts partial hits, while the
 * match needs a whole candidate to be equal. Nothing is cached, so each call folds the texts
 * again.
 */
#include "core/tagicons/TagIconLabels.h"

#include "core/tagicons/TagIconResolver.h"
#include "core/tagicons/TagIconSet.h"

#include <algorithm>

namespace pennafor::TagIconLabels {

namespace {

QString keywords(const QString& iconId, const TagIconTexts& texts)
{
    return texts.current(u"tagIcons.keywords."_qs + iconId);
}

/// Whitespace runs become single spaces; none at the ends.
QString squeeze(const QString& text)
{
    return text.simplified();
}

bool isWordSeparator(QChar c)
{
    return c.isSpace() || c == u'&' || c == u',' || c == u'/' || c == u'-';
}

// Leaves spaces and hyphens alone, so a phrase such as "Dining Out" stays in one piece where
// isWordSeparator cuts it in two.
bool isPhraseSeparator(QChar c)
{
    return c == u'&' || c == u',' || c == u'/';
}

template <typename Separator>
QStringList splitAt(const QString& text, Separator isSeparator)
{
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the last character so that the end closes the final piece. Neighbouring
    // separators give empty pieces: "Food & Drinks" cut at words is "Food", "", "", "Drinks".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text.at(i))) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

/// The texts a tag name may equal, for one kind of text of one icon.
QStringList candidates(const QString& kind, const QString& text)
{
    // Keywords are cut at commas only, which keeps "wi-fi" and "coffee shop" whole.
    if (kind == u"keywords"_qs)
        return splitAt(text, [](QChar c) { return c == u','; });
    return QStringList { text } + splitAt(text, isPhraseSeparator) + splitAt(text, isWordSeparator);
}

struct LabelCandidate {
    Match match;
    int rank;
    int order;
};

} // namespace

QString label(const QString& iconId, const TagIconTexts& texts)
{
    const QString known = TagIconSet::paths().contains(iconId) ? iconId : u"other"_qs;
    return texts.current(u"tagIcons.labels."_qs + known);
}

QString category(const QString& categoryId, const TagIconTexts& texts)
{
    return texts.current(u"tagIcons.categories."_qs + categoryId);
}

QList<Match> search(const QString& query, const TagIconTexts& texts)
{
    const QString q = TagIconResolver::fold(query);
    if (q.isEmpty())
        return {};
    QList<LabelCandidate> found;
    int order = 0;
    for (const auto& cat : TagIconSet::categories()) {
        const QString title = TagIconResolver::fold(category(cat.id, texts));
        for (const QString& id : cat.icons) {
            const QString shown = label(id, texts);
            const QString folded = TagIconResolver::fold(shown);
            const QStringList words = splitAt(folded, isWordSeparator);
            // For "dr", "Dry Cleaning" gets 0 and "Food & Drinks" gets 1; "espresso" reaches the
            // café only through its keywords and gets 2.
            std::optional<int> rank;
            if (folded.startsWith(q))
                rank = 0;
            else if (std::any_of(words.cbegin(), words.cend(), [&q](const QString& w) { return w.startsWith(q); }))
                rank = 1;
            else if (folded.contains(q) || TagIconResolver::fold(keywords(id, texts)).contains(q) || title.contains(q))
                rank = 2;
            if (rank)
                found.append({ { id, shown }, *rank, order });
            // Counts icons without a hit too, so it is the catalogue position. It is unique, which
            // gives std::sort, not a stable sort, one fixed result.
            ++order;
        }
    }
    std::sort(found.begin(), found.end(),
        [](const LabelCandidate& a, const LabelCandidate& b) { return a.rank != b.rank ? a.rank < b.rank : a.order < b.order; });
    QList<Match> result;
    result.reserve(found.size());
    for (const LabelCandidate& candidate : found)
        result.append(candidate.match);
    return result;
}

std::optional<QString> match(const QString& tagName, const TagIconTexts& texts)
{
    // An empty target is turned away below, because splitting can yield empty candidates that
    // would equal it.
    const QString target = squeeze(TagIconResolver::fold(tagName));
    if (target.isEmpty())
        return std::nullopt;
    // The nesting sets the precedence. With English texts "garden" finds garden-tools by a word of
    // its label, although gardening has it as a keyword and comes earlier.
    for (const bool inEnglish : { false, true }) {
        for (const QString& kind : { u"labels"_qs, u"keywords"_qs }) {
            for (const auto& cat : TagIconSet::categories()) {
                for (const QString& id : cat.icons) {
                    const QString key = u"tagIcons."_qs + kind + u'.' + id;
                    const QString text = inEnglish ? texts.english(key) : texts.current(key);
                    for (const QString& candidate : candidates(kind, text)) {
                        if (squeeze(TagIconResolver::fold(candidate)) == target)
                            return id;
                    }
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace pennafor::TagIconLabels
