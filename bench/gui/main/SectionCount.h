#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pennafor::bench {

/// Counts the report sections a step builds and those it keeps: a section is
/// built when its widget is polished (shown for the first time), kept when it
/// was shown under the root before the step and still is after it, whatever
/// it shows now. Frames of the cards' busy fade after the reports are in are
/// counted too: the window's updates while a card's content stands between
/// dimmed and full.
class SectionCount : public QObject {
public:
    /// Counts builds anywhere, and keeps among the sections shown under `root`
    /// (none without a root).
    explicit SectionCount(QWidget* root = nullptr);
    ~SectionCount() override;

    /// Prints "<step>_builds_<Section> n" for every section, and with a root
    /// "<step>_kept_<Section> n" and "<step>_fade_frames n".
    void print(const char* step) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The sections under `root` shown now.
    QList<QWidget*> shownSections() const;
    bool fading() const;

    QPointer<QWidget> m_root;
    QList<QPointer<QWidget>> m_shownBefore;
    QMap<QByteArray, int> m_builds;
    int m_fadeFrames = 0;
};

} // namespace pennafor::bench
