// Receipt photos before sending: preparing a 12-megapixel photo (scaled to
// 2576 px on the long side and encoded as JPEG) beside a bare full-size
// decode of the same file, and the eight photos of a full attempt. Beside them
// the review's per-edit work on a 60-event draft (amounts, problems, total
// check) against copying that draft.

#include "core/receipts/ReceiptPhotos.h"
#include "core/attachments/AttachmentImages.h"
#include "core/attachments/ImageDecodeLimit.h"
#include "core/receipts/ReceiptDraft.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <random>

using namespace pennafor;

namespace {

/// A 4000 x 3000 photo of a receipt on a table: gradients, paper and noise,
/// so the JPEG is about as dense as a phone's.
const QString& photoPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        std::mt19937 random(12);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int base = 90 + (x + y) / 60;
                line[x] = qRgb(std::clamp(base + noise(random), 0, 255), std::clamp(base - 20 + noise(random), 0, 255),
                    std::clamp(base - 40 + noise(random), 0, 255));
            }
        }
        QPainter painter(&image);
        painter.fillRect(QRect(1400, 200, 1200, 2600), QColor(240, 238, 230));
        // Printed lines as dark bars: text needs a GUI application, bars do not.
        for (int row = 0; row < 40; ++row) {
            painter.fillRect(QRect(1450, 300 + row * 60, 300 + (row * 137) % 600, 36), QColor(30, 30, 30));
            painter.fillRect(QRect(2380, 300 + row * 60, 160, 36), QColor(30, 30, 30));
        }
        painter.end();
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        image.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

void BM_BareFullSizeDecode(benchmark::State& state)
{
    const QString path = photoPath();
    for (auto _ : state) {
        QImageReader reader(path);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareFullSizeDecode)->Unit(benchmark::kMillisecond);

void BM_PreparedJPEG(benchmark::State& state)
{
    const QString path = photoPath();
    for (auto _ : state) {
        auto jpeg = AttachmentImages::preparedJPEG(path, ReceiptPhotos::kMaxEdge);
        benchmark::DoNotOptimize(jpeg);
    }
}
BENCHMARK(BM_PreparedJPEG)->Unit(benchmark::kMillisecond);

/// What choosing eight photos costs the flow: each checked, prepared and decoded for display.
void BM_EightPhotoAttempt(benchmark::State& state)
{
    const QString path = photoPath();
    for (auto _ : state) {
        ReceiptScanAttempt attempt;
        QList<ReceiptSegment> segments;
        for (int i = 0; i < ReceiptScanAttempt::kMaxPhotos; ++i) {
            if (auto segment = ReceiptPhotos::prepare(path))
                segments.append(*segment);
        }
        attempt.add(segments);
        benchmark::DoNotOptimize(attempt.segments.size());
    }
}
BENCHMARK(BM_EightPhotoAttempt)->Unit(benchmark::kMillisecond);

/// A 60-event receipt in USD charged to a EUR account.
ReceiptDraft longDraft()
{
    ReceiptDraft draft;
    draft.scanId = QStringLiteral("s");
    draft.groupId = QStringLiteral("g");
    draft.accountId = QStringLiteral("a-eur");
    draft.receiptCurrency = QStringLiteral("USD");
    draft.chargedText = QStringLiteral("512.40");
    draft.receiptTotal = -560.0;
    draft.date = QStringLiteral("2026-12-10");
    for (int i = 0; i < 60; ++i) {
        DraftEvent e;
        e.id = QStringLiteral("event-%1").arg(i);
        e.candidateId = e.id;
        e.subject = QStringLiteral("Line %1").arg(i);
        e.amountText = QStringLiteral("%1.%2").arg(1 + i % 17).arg(i % 100, 2, 10, QLatin1Char('0'));
        e.tagIds = { QStringLiteral("t1") };
        e.date = draft.date;
        e.measures.quantityText = i % 3 == 0 ? QStringLiteral("2") : QString();
        draft.events.append(e);
    }
    return draft;
}

SessionCurrencies currencies()
{
    TransactionAccountDTO account;
    account.id = QStringLiteral("a-eur");
    account.currencyId = QStringLiteral("c-eur");
    CurrencyDTO eur;
    eur.id = QStringLiteral("c-eur");
    eur.code = QStringLiteral("EUR");
    eur.decimalDigits = 2;
    CurrencyDTO usd;
    usd.id = QStringLiteral("c-usd");
    usd.code = QStringLiteral("USD");
    usd.decimalDigits = 2;
    return SessionCurrencies({ account }, { eur, usd });
}

void BM_DraftChecksPerEdit(benchmark::State& state)
{
    ReceiptDraft draft = longDraft();
    const SessionCurrencies lookup = currencies();
    int i = 0;
    for (auto _ : state) {
        draft.setEventAmount(draft.events[i % 60].id, QStringLiteral("%1.25").arg(i % 40 + 1));
        ++i;
        auto amounts = draft.amounts(lookup);
        auto problems = draft.problems(lookup);
        auto total = draft.totalCheck();
        benchmark::DoNotOptimize(amounts);
        benchmark::DoNotOptimize(problems);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_DraftChecksPerEdit)->Unit(benchmark::kMicrosecond);

void BM_DraftCopy(benchmark::State& state)
{
    const ReceiptDraft draft = longDraft();
    for (auto _ : state) {
        ReceiptDraft copy = draft;
        copy.events[0].subject.detach();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DraftCopy)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Image format plugins are found through the application.
    QCoreApplication app(argc, argv);
    ImageDecodeLimit::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
