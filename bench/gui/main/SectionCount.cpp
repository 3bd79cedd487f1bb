/*
 * Tells which report sections a step builds anew and which it leaves in place. The constructor
 * remembers the sections visible at that moment and installs a filter on the whole application,
 * which counts polish events and frames of a fade while the object lives. print() compares the
 * remembered sections with what is visible then, so the object has to be made before the step and
 * printed after it.
 */
#include "SectionCount.h"

#include "design/charts/ChartCard.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>

namespace pennafor::bench {

namespace {

constexpr const char* kSections[]
    = { "PulseSection", "CashflowSection", "CategoriesSection", "MonthsSection", "TagDrilldown", "TopEventsList",
          "IncomeSection", "PartnersSection", "PatternsSection", "HeatmapCalendar", "CurrenciesSection" };

/// The section `widget` is, without its namespace; empty for none.
QByteArray sectionOf(const QObject* widget)
{
    // The class name comes with its namespace and must match in full, so a subclass with a
    // meta-object of its own is not counted.
    const QByteArray name = widget->metaObject()->className();
    for (const char* section : kSections) {
        if (name == QByteArray("pennafor::") + section)
            return section;
    }
    return {};
}

} // namespace

SectionCount::SectionCount(QWidget* root)
    : m_root(root)
{
    for (QWidget* section : shownSections())
        m_shownBefore.append(section);
    qApp->installEventFilter(this);
}

SectionCount::~SectionCount()
{
    qApp->removeEventFilter(this);
}

QList<QWidget*> SectionCount::shownSections() const
{
    QList<QWidget*> shown;
    if (!m_root)
        return shown;
    for (QWidget* widget : m_root->findChildren<QWidget*>()) {
        if (!sectionOf(widget).isEmpty() && widget->isVisible())
            shown.append(widget);
    }
    return shown;
}

bool SectionCount::fading() const
{
    if (!m_root)
        return false;
    for (const ChartCard* card : m_root->findChildren<ChartCard*>()) {
        // Content at 0.45 or below counts as dimmed and at 1 as full; 0.7 on a card no longer busy
        // is a fade.
        const qreal opacity = card->contentOpacity();
        if (card->isVisible() && !card->busy() && opacity > 0.45 && opacity < 1)
            return true;
    }
    return false;
}

void SectionCount::print(const char* step) const
{
    QMap<QByteArray, int> kept;
    // The pointers turn null when a section is deleted, so a rebuilt section is not taken for a
    // kept one.
    for (const auto& before : m_shownBefore) {
        if (before && before->isVisible())
            ++kept[sectionOf(before)];
    }
    for (const char* section : kSections) {
        std::printf("%s_builds_%s %d\n", step, section, m_builds.value(section));
        if (m_root)
            std::printf("%s_kept_%s %d\n", step, section, kept.value(section));
    }
    if (m_root)
        std::printf("%s_fade_frames %d\n", step, m_fadeFrames);
}

bool SectionCount::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        const QByteArray section = sectionOf(watched);
        if (!section.isEmpty())
            ++m_builds[section];
    } else if (event->type() == QEvent::UpdateRequest && m_root && watched == m_root->window() && fading()) {
        ++m_fadeFrames;
    }
    // Events are only watched; returning true would keep them from their receivers.
    return false;
}

} // namespace pennafor::bench
