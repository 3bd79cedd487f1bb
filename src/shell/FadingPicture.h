#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace pennafor {

/// Stands in for a widget while it moves in or out: a picture of it, drawn at
/// an opacity. An opacity effect would draw the widget offscreen on every
/// frame, and each such paint first settles the geometry of every widget in
/// the window; the picture is taken once, at the first paint that shows it,
/// and again only when the widget's look may have changed (another size, a
/// palette or style switch, `retake()`). It takes no keyboard and assistive
/// technology does not meet it: the widget itself is what they meet, once in
/// place.
class FadingPicture : public QWidget {
    Q_OBJECT
public:
    /// Pictures `source`, a sibling it is placed over.
    FadingPicture(QWidget* source, QWidget* parent);

    /// 0 (nothing drawn) to 1.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    /// The source shows something else (another text): a new picture at the next paint.
    void retake();
    /// How many pictures of the source have been taken.
    int picturesTaken() const { return m_taken; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_source;
    QPixmap m_picture;
    /// What the picture was taken at: a fractional ratio rounds the pixmap's size.
    QSize m_takenSize;
    qreal m_takenRatio = 0;
    qreal m_opacity = 1;
    int m_taken = 0;
};

} // namespace pennafor
