#pragma once

#include "support/ShellEnvironment.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace pennafor {

class GroupPicker;
class WindowSearchField;

/// A section screen's frame: its own toolbar (the active-group picker at the
/// leading end, the screen's title, the window search field at the trailing
/// end) over the screen's content. Screens put their own toolbar items between,
/// and may add a subtitle and items after the search field.
class SectionFrame : public QWidget {
    Q_OBJECT
public:
    SectionFrame(const QString& title, const ShellEnvironment& env, QWidget* parent = nullptr);
    ~SectionFrame() override;

    QString title() const;
    void setTitle(const QString& title);
    /// Names `widget` by the title, now and whenever the title changes: the
    /// screen's page scroller, which a reader meets as a Tab stop.
    void nameAfterTitle(QWidget* widget);
    /// A smaller line under the title; hidden while empty.
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    QWidget* toolbar() const { return m_toolbar; }
    /// Where a screen adds toolbar items, before the search field.
    QHBoxLayout* toolbarItems() const { return m_items; }
    /// Where a screen adds items after the search field (an inspector toggle).
    QHBoxLayout* trailingItems() const { return m_trailing; }
    QVBoxLayout* contentLayout() const { return m_content; }
    /// Where the keyboard goes when the app's navigation opens the screen:
    /// what `setContentEntry` named, else its content's first control.
    QWidget* contentEntry() const;
    /// The screen's content, or a part of it that holds the keyboard until its
    /// controls come (a page still loading).
    void setContentEntry(QWidget* entry) { m_entry = entry; }
    GroupPicker* groupPicker() const { return m_picker; }
    WindowSearchField* searchField() const { return m_search; }

    /// Whether the shell keeps this screen while other sections show and
    /// shows it again when its section is chosen, rather than building it
    /// anew. Only a screen whose every part follows app-wide stores says so;
    /// each showing then starts as a new screen's would (`cameBack`).
    virtual bool keptWhileAway() const { return false; }
    /// A kept screen was put aside for another section: what ends with a
    /// screen that goes away ends now.
    virtual void wentAway() { }
    /// A kept screen is about to show again for its section: it looks as a
    /// screen built anew would.
    virtual void cameBack() { }

    /// Whether the screen was let go of (`LetGo`) and waits, hidden, to be
    /// deleted a slice at a time. From then on it follows nothing: the
    /// app-wide objects of its environment no longer reach it, its toolbar
    /// or its own stores, and `endLiveWork` has dropped what it had running.
    bool isLetGo() const { return m_letGo; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// What a screen let go of ends besides the links the frame cuts: the
    /// loads it has running, whose answers would rebuild a screen no one
    /// sees, and links its parts hold to what outlives them.
    virtual void endLiveWork() { }

private:
    /// Shows as many of the toolbar's labelled buttons as icons alone as the bar
    /// is too narrow for.
    void fitToolbar();
    /// The width a toolbar button's label adds, also while it is folded.
    int labelRoom(const QToolButton* button);
    /// The toolbar's buttons shown with labels that fold, folded or not now.
    QList<QToolButton*> labelledButtons() const;
    /// The width the labels shown now add to the toolbar.
    int shownLabelsRoom();

    QWidget* m_toolbar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_items = nullptr;
    QHBoxLayout* m_trailing = nullptr;
    QVBoxLayout* m_content = nullptr;
    GroupPicker* m_picker = nullptr;
    WindowSearchField* m_search = nullptr;
    std::unique_ptr<QToolButton> m_probe; ///< never shown: measures folded labels
    QList<QPointer<QWidget>> m_namedAfterTitle;
    QPointer<QWidget> m_entry;
    /// What outlives the screen and tells it of changes: the environment's
    /// session, navigator, notifications, search, the live notices, the app.
    QList<QPointer<QObject>> m_liveSources;
    bool m_letGo = false;
};

/// An empty section screen showing only its title, for sections not built yet.
class EmptySectionFrame : public SectionFrame {
    Q_OBJECT
public:
    EmptySectionFrame(const QString& title, const ShellEnvironment& env, QWidget* parent = nullptr);
};

} // namespace pennafor
