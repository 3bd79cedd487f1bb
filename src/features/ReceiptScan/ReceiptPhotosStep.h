#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;

namespace pennafor {

class StagedThumb;
class TokenLabel;

/// The first step of a scan: the chosen photos with their remove controls and
/// the add control (also a drop target for image files), the group the events
/// go to, the language new names are written in with a link to the settings,
/// and the note that the photos go to an outside processor.
class ReceiptPhotosStep : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 8;

    explicit ReceiptPhotosStep(QWidget* parent = nullptr);

    void setPhotos(const QList<QImage>& photos);
    void setGroupName(const QString& name);
    /// The language's own name, shown in the sentence about new names.
    void setLanguageName(const QString& name);
    /// The two pieces of the sentence around the "Settings" link.
    void setLanguageChange(const QString& before, const QString& after);

    QPushButton* addButton() const { return m_add; }
    QPushButton* settingsLink() const { return m_settings; }
    QAbstractButton* removeButton(int index) const;
    StagedThumb* thumb(int index) const { return m_thumbs.value(index); }
    int thumbCount() const { return int(m_thumbs.size()); }

    /// The local regular files among dropped addresses.
    static QStringList droppedFiles(const QList<QUrl>& urls);

Q_SIGNALS:
    void addRequested();
    void filesDropped(const QStringList& paths);
    void removeRequested(int index);
    void settingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QList<StagedThumb*> m_thumbs;
    std::optional<QList<qint64>> m_shownPhotos; ///< the photos shown, by their images' keys
    QPushButton* m_add;
    TokenLabel* m_group;
    TokenLabel* m_count;
    TokenLabel* m_language;
    TokenLabel* m_before;
    TokenLabel* m_after;
    QPushButton* m_settings;
};

/// The second step: the first photo being read, a progress line and a note on
/// the wait.
class ReceiptSendingStep : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptSendingStep(const QImage& firstPhoto, QWidget* parent = nullptr);
};

} // namespace pennafor
