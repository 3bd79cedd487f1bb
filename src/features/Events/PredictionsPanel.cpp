/*
 * Draws the predictions section by throwing away its rows and building new ones for the model's
 * current face. The panel owns the model, and every changed() signal leads to rebuild(), so no row
 * is ever updated in place. Buttons on the rows call back into the model, whose next changed()
 * redraws the section. A click on a card goes through pick(), which waits for the model's seed and
 * then hands it to the callback given at construction.
 */
#include "features/Events/PredictionsPanel.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/LinearProgress.h"
#include "design/kit/RowButton.h"
#include "design/kit/StatusBadge.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Events/InspectorParts.h"
#include "features/Events/PredictionsModel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

/// A prediction card: one plain button, the whole box taking the click.
class PredictionCard : public RowButton {
public:
    explicit PredictionCard(QWidget* parent)
        : RowButton(parent)
    {
        setFocusLook(FocusLook::Ring); // inside its padding
    }

protected:
    void paintRow(QPainter& painter) override { InspectorParts::paintTile(painter, *this, 8); }
};

/// The pattern capsule.
class PatternBadge : public QLabel {
public:
    PatternBadge(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(Typography::systemFont(9, QFont::Medium));
        // The margins only enlarge the label's size hint, leaving room for the capsule's round
        // ends. The painting below centres the text in the whole rectangle and does not read them.
        setContentsMargins(5, 1, 5, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Both colours are resolved against this widget at each paint rather than stored, so a
        // repaint picks up whatever the theme gives then.
        CapsuleShape::paint(p, QRectF(rect()), Theme::subtleFill().resolve(this));
        p.setPen(Theme::tertiaryLabel().resolve(this));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

QWidget* busyRow(const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, line);
    spinner->setObjectName(QStringLiteral("predictionsSpinner"));
    row->addWidget(spinner);
    row->addWidget(InspectorParts::note(text, Theme::secondaryLabel(), 11, line), 1);
    return line;
}

/// A status line of the section: its symbol beside the text, both 11 points
/// in the secondary label colour.
QWidget* predictionsNoteLine(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* mark = new SymbolView(symbol, Theme::secondaryLabel(), 11, line);
    mark->setObjectName(QStringLiteral("predictionsNoteSymbol"));
    QLabel* label = InspectorParts::note(text, Theme::secondaryLabel(), 11, line);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Beside the first line when the text wraps.
    auto* markColumn = new QVBoxLayout;
    // Centres the 11-point symbol on the first line of text: a line height of 17 gives (17 - 11) /
    // 2 = 3 above it. The max keeps the margin from going negative when the font's line is lower
    // than the symbol.
    markColumn->setContentsMargins(0, std::max(0, (QFontMetrics(label->font()).height() - 11) / 2), 0, 0);
    markColumn->addWidget(mark);
    // The stretch takes the extra height of a wrapped text, so the symbol stays at the top.
    markColumn->addStretch();
    row->addLayout(markColumn);
    row->addWidget(label, 1);
    return line;
}

} // namespace

PredictionsPanel::PredictionsPanel(
    Session& session, std::function<void(const EventEditorSeed&)> onPick, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_onPick(std::move(onPick))
    , m_model(new PredictionsModel(session, {}, this))
{
    setObjectName(QStringLiteral("predictionsPanel"));
    // Read when it holds the keyboard while its cards load.
    setAccessibleName(tr("Predictions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView(QStringLiteral("bolt"), Theme::secondaryLabel(), 12, this));
    header->addWidget(
        new TokenLabel(tr("Predictions"), Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), this));
    header->addWidget(new StatusBadge(tr("BETA"), this));
    header->addStretch(1);
    column->addLayout(header);
    QVBoxLayout* rows = nullptr;
    // The section hands back its row layout through the second argument. rebuild() fills that
    // layout and uses the section widget itself as parent for the rows.
    m_body = InspectorParts::section(QString(), &rows, this);
    m_rows = rows;
    column->addWidget(m_body);
    connect(m_model, &PredictionsModel::changed, this, &PredictionsPanel::rebuild);
    // Drawn once by hand, because the model has sent nothing yet and sync() may find nothing to
    // load. The signal is connected before sync() so that the change to Analyzing, sent while
    // sync() is still running, is not missed.
    rebuild();
    m_model->sync();
}

void PredictionsPanel::pick(int index)
{
    // The list is read again rather than kept from the last rebuild, so the index is checked
    // against what is visible now: with two cards only 0 and 1 pass.
    const auto cards = m_model->visible();
    if (index < 0 || index >= cards.size())
        return;
    QPointer<PredictionsPanel> self(this);
    auto onPick = m_onPick;
    // Everything the coroutine needs comes in as parameters, which are copied into its frame.
    // Captures would live in the lambda object, and that temporary is gone once this statement
    // ends, while the wait for the sample event may still be running. The returned task is dropped
    // on purpose: a QCoro task starts at once and runs on without its handle.
    [](QPointer<PredictionsPanel> self, PredictionsModel* model, PredictionDTO p,
        std::function<void(const EventEditorSeed&)> onPick) -> QCoro::Task<> {
        // The model pointer is used only here, before the first wait, while the panel that owns it
        // is known to exist.
        auto seeding = model->seed(std::move(p));
        const EventEditorSeed seed = co_await seeding;
        // The panel may have been destroyed during the wait; the editor is then not opened. An
        // unset callback is let through quietly as well.
        if (self && onPick)
            onPick(seed);
    }(self, m_model, cards.at(index), onPick);
}

void PredictionsPanel::rebuild()
{
    // "×" and "Enable Predictions" rebuild the panel under the keyboard.
    const FocusKeeper keepFocus(this);
    InspectorParts::clear(m_rows);
    QWidget* host = m_body;
    using Face = PredictionsModel::Face;
    const Face face = m_model->face();
    // With nothing to say, only the body goes; the header with its title and badge stays.
    m_body->setVisible(face != Face::Nothing);
    switch (face) {
    case Face::PreferencesLoading:
        m_rows->addWidget(busyRow(tr("Loading…"), host));
        break;
    case Face::Disabled: {
        m_rows->addWidget(InspectorParts::note(
            tr("Pennafor² can suggest today's likely events from your history."), Theme::secondaryLabel(), 11, host));
        auto* enable = new QPushButton(Symbols::icon(QStringLiteral("bolt")), tr("Enable Predictions"), host);
        enable->setObjectName(QStringLiteral("enablePredictions"));
        setSmallControlSize(enable);
        connect(enable, &QPushButton::clicked, this, [this] { m_model->enable(); });
        m_rows->addWidget(enable, 0, Qt::AlignLeft);
        break;
    }
    case Face::Analyzing:
        m_rows->addWidget(busyRow(tr("Analyzing…"), host));
        break;
    case Face::Failed: {
        auto* line
            = predictionsNoteLine(QStringLiteral("exclamationmark.triangle"), tr("Couldn't load predictions"), host);
        line->setObjectName(QStringLiteral("predictionsFailed"));
        // The visible line stays general, and the text of the failure is left to the tooltip.
        line->setToolTip(typedText(m_model->loadError().value_or(QString())));
        m_rows->addWidget(line);
        auto* retry = new QPushButton(Symbols::icon(QStringLiteral("arrow.clockwise")), tr("Try Again"), host);
        retry->setObjectName(QStringLiteral("predictionsRetry"));
        setSmallControlSize(retry);
        // Calls load() and not sync(), which would return early because group and preference are
        // the same as at the failed attempt.
        connect(retry, &QPushButton::clicked, this, [this] { m_model->load(); });
        m_rows->addWidget(retry, 0, Qt::AlignLeft);
        break;
    }
    case Face::Nothing:
        break;
    case Face::Cards: {
        const auto cards = m_model->visible();
        for (int i = 0; i < cards.size(); ++i) {
            const PredictionDTO& p = cards.at(i);
            auto* card = new PredictionCard(host);
            card->setObjectName(QStringLiteral("predictionCard"));
            // The index stays right because cards are built in the order of visible(), and each
            // change to that list is followed by changed() and so by a new set of cards.
            connect(card, &QAbstractButton::clicked, this, [this, i] { pick(i); });
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(8, 8, 8, 8);
            column->setSpacing(3);
            auto* top = new QHBoxLayout;
            top->setSpacing(6);
            auto* subject = new TokenLabel(p.subject, Theme::label(), Typography::systemFont(12, QFont::Medium), card);
            // The subject has the row's stretch, so a long one is shortened and the dismiss button
            // keeps its place at the right.
            subject->setElided(true);
            top->addWidget(subject, 1);
            top->addSpacing(4);
            auto* dismiss = new BorderlessButton(QStringLiteral("xmark"), card);
            dismiss->setObjectName(QStringLiteral("dismissPrediction"));
            dismiss->setIconSize(QSize(8, 8));
            dismiss->setToolTip(tr("Dismiss for now"));
            dismiss->setAccessibleName(dismiss->toolTip());
            // Captures a copy of the prediction: p refers into the local list, which is gone when
            // rebuild() returns. The button is a child of the card and takes its own press, so
            // dismissing does not also pick the card.
            connect(dismiss, &QToolButton::clicked, this, [this, p] { m_model->dismiss(p); });
            top->addWidget(dismiss);
            column->addLayout(top);
            auto* bottom = new QHBoxLayout;
            AmountButton::Options options;
            options.currency = p.currencyCode;
            QFont font = Typography::systemFont(12, QFont::DemiBold);
            options.font = font;
            // Zero counts as positive here; only amounts below it take the negative tone.
            options.tone = p.expectedAmount < 0 ? Theme::amountNegative() : Theme::amountPositive();
            options.label = p.subject;
            auto* amount = new AmountButton(p.expectedAmount, options, card);
            bottom->addWidget(amount);
            bottom->addStretch(1);
            const QString pattern = PredictionsModel::patternLabel(p.patternType);
            bottom->addWidget(new PatternBadge(pattern, card));
            column->addLayout(bottom);
            // The card holds its texts in child widgets and has none of its own, so a screen
            // reader is given subject, amount and pattern as one name. The amount is read from the
            // button, to match what is shown.
            card->setAccessibleName(spokenRow({ p.subject, amount->text(), pattern }));
            m_rows->addWidget(card);
        }
        m_rows->addWidget(
            InspectorParts::note(tr("Click a card to prefill a new event."), Theme::quaternaryLabel(), 10, host));
        break;
    }
    case Face::CaughtUp: {
        auto* line = predictionsNoteLine(
            QStringLiteral("checkmark"), tr("No suggestions right now — you're all caught up."), host);
        line->setObjectName(QStringLiteral("predictionsCaughtUp"));
        m_rows->addWidget(line);
        break;
    }
    case Face::Collecting: {
        auto* title = new TokenLabel(
            tr("Still collecting data"), Theme::label(), Typography::systemFont(11, QFont::Medium), host);
        title->setObjectName(QStringLiteral("predictionsCollecting"));
        m_rows->addWidget(title);
        // The answer can be dereferenced without a check, since face() returns Collecting only
        // when there is one.
        const auto& eligibility = m_model->response()->eligibility;
        // Any other reason leaves the title standing alone, without bar or caption.
        if (eligibility.reason == QStringLiteral("needs_events")) {
            auto* bar = new LinearProgress(host);
            bar->setObjectName(QStringLiteral("predictionsProgress"));
            bar->setTotal(50);
            // The bar is capped at its total of 50: 20 events fill two fifths of it, and anything
            // from 50 up fills it whole.
            bar->setValue(double(std::min<qint64>(eligibility.totalEvents, 50)));
            m_rows->addWidget(bar);
            auto* caption = InspectorParts::note(
                tr("%1 / %2 events").arg(eligibility.totalEvents).arg(50), Theme::tertiaryLabel(), 10, host);
            caption->setObjectName(QStringLiteral("predictionsCaption"));
            m_rows->addWidget(caption);
        }
        break;
    }
    }
}

} // namespace pennafor
