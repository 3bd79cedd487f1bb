#include "shell/PartnerToast.h"

#include "core/TextRules.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/PlainButton.h"
#include "design/kit/SoftShadow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace pennafor {

namespace {

// The shadow under the capsule: black at 0.18, blurred over 8 points, 2 below it.
constexpr SoftShadow kShadow { 0.18, 8, { 0, 2 } };

} // namespace

std::optional<PartnerToast::Payload> PartnerToast::payloadFor(
    const DomainBroadcast& broadcast, const ShellSession& session, Navigator* navigator)
{
    if (!broadcast.actorUserId)
        return std::nullopt;
    const QString actor = *broadcast.actorUserId;
    // With no user loaded every actor passes.
    if (const std::optional<UserDTO> user = session.user(); user && user->id == actor)
        return std::nullopt;
    if (session.members().size() < 2)
        return std::nullopt;
    // The toast holds two lines at most: line breaks in a name or subject show as spaces.
    const QString name = TextRules::isolated(TextRules::onOneLine(session.memberName(actor)));
    QPointer<Navigator> nav(navigator);

    auto tr = [](const char* text) { return QCoreApplication::translate("PartnerToast", text); };
    auto what = [&]() {
        const QString subject = broadcast.event->subject;
        return subject.isEmpty()
            ? tr("an event")
            : QStringLiteral("“") + TextRules::isolated(TextRules::onOneLine(subject)) + QStringLiteral("”");
    };
    auto showSection = [nav](AppSection section) {
        return [nav, section] {
            if (nav)
                nav->setSection(section);
        };
    };

    switch (broadcast.type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated: {
        if (!broadcast.event)
            return std::nullopt;
        const QString text = broadcast.type == DomainEventType::EventCreated ? tr("%1 added %2").arg(name, what())
                                                                             : tr("%1 updated %2").arg(name, what());
        const QString id = broadcast.event->id;
        const QString day = broadcast.event->forDate;
        return Payload { actor, text, [nav, id, day] {
                            if (nav)
                                nav->openEvent(id, day);
                        } };
    }
    case DomainEventType::TagChanged:
        return Payload { actor, tr("%1 changed the tags").arg(name), showSection(AppSection::Inventory) };
    case DomainEventType::AccountChanged:
        return Payload { actor, tr("%1 changed the accounts").arg(name), showSection(AppSection::Inventory) };
    case DomainEventType::LimitChanged:
        return Payload { actor, tr("%1 changed a budget").arg(name), showSection(AppSection::Limits) };
    default:
        return std::nullopt;
    }
}

QMargins PartnerToast::shadowMargins()
{
    return kShadow.reach();
}

QString PartnerToast::twoLines(const QString& text, const QFont& font, int width)
{
    return TokenLabel::wrapLines(text, font, width, 2).join(u'\n');
}

PartnerToast::PartnerToast(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("partnerToast"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    // The capsule's own padding, plus room around it for its shadow.
    row->setContentsMargins(shadowMargins() + kPadding);
    row->setSpacing(8);
    m_icon = new SymbolView(QStringLiteral("person.wave.2.fill"), Theme::accent(), 11, this);
    m_icon->setObjectName(QStringLiteral("toastIcon"));
    m_sentence = new PlainButton(this);
    m_sentence->setObjectName(QStringLiteral("toastSentence"));
    auto* sentenceRow = new QHBoxLayout(m_sentence);
    sentenceRow->setContentsMargins(0, 0, 0, 0);
    m_sentenceLabel = new QLabel(m_sentence);
    m_sentenceLabel->setObjectName(QStringLiteral("toastSentenceText"));
    m_sentenceLabel->setFont(Typography::systemFont(11.5));
    m_sentenceLabel->setTextFormat(Qt::PlainText);
    m_sentenceLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    sentenceRow->addWidget(m_sentenceLabel);
    auto* close = new PlainButton(Symbols::icon(QStringLiteral("xmark"), Theme::tertiaryLabel()), QString(), this);
    close->setIconSize(QSize(8, 8));
    close->setPadding(QMargins(3, 3, 3, 3));
    m_close = close;
    m_close->setObjectName(QStringLiteral("toastClose"));
    m_close->setAccessibleName(tr("Close"));
    row->addWidget(m_icon);
    row->addWidget(m_sentence);
    row->addWidget(m_close);
    connect(m_sentence, &QPushButton::clicked, this, &PartnerToast::openRequested);
    connect(m_close, &QPushButton::clicked, this, &PartnerToast::dismissRequested);
}

void PartnerToast::setPayload(const Payload& payload)
{
    m_text = payload.text;
    m_sentenceLabel->setText(twoLines(payload.text, m_sentenceLabel->font(), kSentenceWidth));
    // The sentence's row sizes by its label; the toast is sized at once, not on the next layout pass.
    m_sentence->updateGeometry();
    m_sentence->setToolTip(payload.destination ? tr("Show me") : QString());
    // The button shows its sentence through a label inside it: a reader is given the words.
    m_sentence->setAccessibleName(spokenText(payload.text));
    adjustSize();
}

QString PartnerToast::text() const
{
    return m_text;
}

void PartnerToast::paintEvent(QPaintEvent*)
{
    // Every sentence repaints the toast, and every entry and exit takes a
    // picture of it: its surface is kept per size and colours.
    const QColor fill = palette().color(QPalette::Window);
    const QColor line = Theme::separator().resolve(this);
    const SurfaceKey key { size(), devicePixelRatioF(), fill.rgba(), line.rgba() };
    if (m_surface.isNull() || m_surfaceKey != key) {
        m_surface = surface(fill, line);
        m_surfaceKey = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_surface);
}

QPixmap PartnerToast::surface(const QColor& fill, const QColor& line)
{
    const qreal ratio = devicePixelRatioF();
    auto drawn = [&](QSize size) {
        QPixmap pixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSurface(painter, QRectF(QPointF(), size), fill, line);
        ++m_surfaceDrawings;
        return pixmap;
    };
    // Every sentence gives the toast another width, and its soft shadow costs
    // the most to draw: past the rounded ends every column of the capsule is
    // the same, so the ends are drawn once for the height and the middle
    // repeats a column of them. Whole device pixels only, to keep it exact.
    const int end = shadowMargins().left()
        + int(std::ceil((height() - shadowMargins().top() - shadowMargins().bottom()) / 2.0)) + 1;
    const int narrowest = 2 * end + 1;
    if (ratio != std::floor(ratio) || width() <= narrowest)
        return drawn(size());
    const SurfaceKey endsKey { QSize(narrowest, height()), ratio, fill.rgba(), line.rgba() };
    if (m_ends.isNull() || m_endsKey != endsKey) {
        m_ends = drawn(endsKey.size);
        m_endsKey = endsKey;
    }
    const int scale = int(ratio);
    const int h = height() * scale;
    QPixmap pixmap(size() * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(QRect(0, 0, end * scale, h), m_ends, QRect(0, 0, end * scale, h));
    painter.drawPixmap(QRect(end * scale, 0, (width() - 2 * end) * scale, h), m_ends, QRect(end * scale, 0, scale, h));
    painter.drawPixmap(
        QRect((width() - end) * scale, 0, end * scale, h), m_ends, QRect((end + 1) * scale, 0, end * scale, h));
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void PartnerToast::paintSurface(QPainter& painter, const QRectF& bounds, const QColor& fill, const QColor& line)
{
    const QRectF body = bounds.marginsRemoved(shadowMargins());
    kShadow.paint(painter, body, CapsuleShape::radius(body));
    // Its outline runs inside its edge.
    CapsuleShape::paint(painter, body, fill, line);
}

} // namespace pennafor
