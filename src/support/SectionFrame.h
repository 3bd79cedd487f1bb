#pragma once

#include "support/ShellEnvironment.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace pennafor {

class GroupPicker;
class WindowSearchField;

/// A section screen's frame: its own toolbar (the active-group picker at the
/// leading end, the screen's title, the window search field at the trailing
/// end) over the screen's content. Screens put their own toolbar items between.
class SectionFrame : public QWidget {
    Q_OBJECT
public:
    SectionFrame(const QString& title, const ShellEnvironment& env, QWidget* parent = nullptr);

    QString title() const;
    QWidget* toolbar() const { return m_toolbar; }
    /// Where a screen adds toolbar items, before the search field.
    QHBoxLayout* toolbarItems() const { return m_items; }
    QVBoxLayout* contentLayout() const { return m_content; }
    GroupPicker* groupPicker() const { return m_picker; }
    WindowSearchField* searchField() const { return m_search; }

private:
    QWidget* m_toolbar = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_items = nullptr;
    QVBoxLayout* m_content = nullptr;
    GroupPicker* m_picker = nullptr;
    WindowSearchField* m_search = nullptr;
};

/// An empty section screen showing only its title, for sections not built yet.
class EmptySectionFrame : public SectionFrame {
    Q_OBJECT
public:
    EmptySectionFrame(const QString& title, const ShellEnvironment& env, QWidget* parent = nullptr);
};

} // namespace pennafor
