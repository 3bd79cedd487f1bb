#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QString>
#include <QTranslator>

namespace pennafor::testing {

/// A string table of a few entries, installed while it lives: a text the app
/// looks up under one of its (context, key) pairs reads as the entry, any other
/// as its key. Shows that a text goes through the table rather than being built
/// in place.
class StringTable : public QTranslator {
public:
    using Key = QPair<QString, QString>; ///< context, key as the code writes it

    explicit StringTable(QHash<Key, QString> entries)
        : m_entries(std::move(entries))
    {
        QCoreApplication::installTranslator(this);
    }
    ~StringTable() override { QCoreApplication::removeTranslator(this); }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return m_entries.value({ QString::fromUtf8(context), QString::fromUtf8(sourceText) });
    }
    bool isEmpty() const override { return m_entries.isEmpty(); }

private:
    QHash<Key, QString> m_entries;
};

} // namespace pennafor::testing
