/*
 * Registers itself as the lookup for tag icons and answers from the session it was given, which
 * must outlive it because only a reference is held.
 */
#pragma once

#include "core/session/Session.h"
#include "design/records/TagIconLookup.h"

namespace pennafor {

/// Lets the tag views ask the session for tag icons while it exists.
class SessionTagIcons : public TagIconLookup {
public:
    explicit SessionTagIcons(const Session& session)
        : m_session(session)
    {
        TagIconLookup::install(this);
    }
    // Clears the lookup without checking whose it is, so keep one instance at a time.
    ~SessionTagIcons() override { TagIconLookup::install(nullptr); }

    std::optional<QString> tagIcon(const QString& tagID) const override { return m_session.tagIcon(tagID); }
    std::optional<QString> tagIconNamed(const QString& name) const override { return m_session.tagIconNamed(name); }
    std::optional<bool> showTagIcons() const override
    {
        // Without preferences the answer is unknown, which is not the same as false.
        if (!m_session.preferences())
            return std::nullopt;
        return m_session.showsTagIcons();
    }

private:
    const Session& m_session;
};

} // namespace pennafor
