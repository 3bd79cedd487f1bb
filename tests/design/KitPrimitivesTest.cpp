// The kit in src/design owns a handful of Qt primitives: the alert, the popover, the progress bar, the
// borderless and plain buttons, the grouped form, the keyboard's focus ring, the soft shadow and the wrapping
// of a label. Everywhere else they are reached through the kit, so one look holds on every screen. This test
// reads the sources and names each place that builds one of those primitives itself: a message box however
// it is made, a window of a frameless or pop-up kind (however the window kind is spelt), a progress bar however
// it is made (a widget, or the style's control drawn), a drop shadow effect or a shadow painted by hand, a
// capsule painted by hand, paint code that draws its own focus look or its own hover look (in a class body as
// well as out of it, in a row's paintRow too, the pointer read however it is kept), and a button or another
// control that takes the keyboard, painted by hand, that leaves out the focus ring: one that neither paints
// the ring nor leaves its painting to a base of its own that draws one.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

struct Primitive {
    const char* what;
    QRegularExpression pattern;
    /// The kit's one file that owns the primitive, relative to src/; none where nothing may build it.
    const char* owner;
};

struct Exception {
    const char* file;
    const char* what;
    const char* reason;
};

/// A source file: its path relative to src/ and its text.
struct Source {
    QString file;
    QString text;
};

struct Hit {
    QString file;
    int line = 0;
    QString place;
    QString what;
};

const QString kOwnFocusLook = QStringLiteral("its own focus look");
const QString kButtonWithoutRing = QStringLiteral("a hand-painted button without the focus ring");
const QString kControlWithoutRing = QStringLiteral("a hand-painted keyboard control without the focus ring");
const QString kOwnHoverLook = QStringLiteral("its own hover look");
const QString kCapsuleByHand = QStringLiteral("a capsule painted by hand");

QString sourceRoot()
{
    return QStringLiteral(PENNAFOR_SOURCE_DIR "/src");
}

const QList<Primitive>& primitives()
{
    static const QList<Primitive> list {
        { "a message box",
            QRegularExpression(QStringLiteral(R"(\bnew\s+QMessageBox\b|\bQMessageBox\s+[A-Za-z_]\w*\s*[({;]|)"
                                              R"(\bmake_(unique|shared)\s*<\s*QMessageBox\b)")),
            "design/kit/Alert.cpp" },
        { "a static message box",
            QRegularExpression(QStringLiteral(R"(\bQMessageBox::(information|warning|critical|question|about)\s*\()")),
            "design/kit/Alert.cpp" },
        // Any window that leaves the window manager's frame off or pops up over the others. A `case` label
        // reads a window's kind, it makes none.
        { "a frameless or pop-up window",
            QRegularExpression(QStringLiteral(R"((?<!case )\bQt::(WindowType::)?(Popup|Tool|ToolTip|)"
                                              R"(SplashScreen|FramelessWindowHint|X11BypassWindowManagerHint|)"
                                              R"(BypassWindowManagerHint)\b)")),
            "design/kit/Popover.cpp" },
        // Made by `new`, as a member or a local, by a factory, or as a base class: every mention but a
        // pointer, a reference or a name inside the class.
        { "a progress bar",
            QRegularExpression(QStringLiteral(R"(^(?!\s*#).*\bQProgress(Bar|Dialog)\b(?!\s*[*&])(?!\s*::))")),
            "design/kit/LinearProgress.cpp" },
        // Or the style's own bar, drawn for an option of its kind.
        { "a progress bar", QRegularExpression(QStringLiteral(R"(\b(CE|SE|PE|CC)_ProgressBar\w*)")),
            "design/kit/LinearProgress.cpp" },
        // The one painter of shadows draws every shadow: a card's, a toast's, a popover's.
        { "a drop shadow effect", QRegularExpression(QStringLiteral(R"(^(?!\s*#).*\bQGraphicsDropShadowEffect\b)")),
            "design/kit/SoftShadow.cpp" },
        // A colour, brush or gradient made for a shadow, or a blur: a shadow drawn by hand.
        { "a shadow painted by hand",
            QRegularExpression(
                QStringLiteral(R"(\b(QColor|QBrush|QPen|QRadialGradient|QLinearGradient)\s+\w*[sS]hadow\w*\b|)"
                               R"(\b\w*[sS]hadow\w*\s*=\s*(QColor\b|Qt::black\b)|^(?!\s*#).*\bQGraphicsBlurEffect\b)")),
            "design/kit/SoftShadow.cpp" },
        { "a flat button", QRegularExpression(QStringLiteral(R"(\bsetFlat\s*\(\s*true\s*\))")),
            "design/kit/PlainButton.cpp" },
        { "an auto-raised button", QRegularExpression(QStringLiteral(R"(\bsetAutoRaise\s*\(\s*true\s*\))")),
            "design/kit/BorderlessButton.cpp" },
        { "a group box", QRegularExpression(QStringLiteral(R"(\bQGroupBox\b)")), nullptr },
        // Qt's own wrapping lets a word longer than the line widen its label or run out of it.
        { "a label wrapped by Qt",
            QRegularExpression(QStringLiteral(R"(\bsetWordWrap\s*\(\s*(true|(?!false\b)[a-z]\w*)\s*\))")),
            "design/kit/TokenLabel.cpp" },
        { "the keyboard-focus flag", QRegularExpression(QStringLiteral(R"(\bWA_KeyboardFocusChange\b)")),
            "design/kit/FocusRing.cpp" },
    };
    return list;
}

/// Places that keep a primitive on purpose, each with its reason.
const QList<Exception>& exceptions()
{
    static const QList<Exception> list {
        { "design/kit/BorderlessButton.cpp", "its own focus look",
            "takes the style's own focus look off the option it draws, so that only the ring shows" },
        { "design/kit/KitStyle.cpp", "its own focus look",
            "takes Fusion's own focus look off the options it draws, so that only the ring shows" },
        { "design/kit/DiscardGuard.cpp", "a hand-painted keyboard control without the focus ring",
            "the dimmed ground under the discard card: it holds the keyboard for the card while none of the "
            "card's buttons has it, so that keys reach no field of the editor under it; the buttons show the ring" },
        { "features/MenuBar/MenuBarPanel.cpp", "a frameless or pop-up window",
            "the tray's panel: a window of its own beside the tray icon that stays open over the others while the "
            "user works elsewhere, where a popover would close at the first click outside it" },
    };
    return list;
}

bool excepted(const Hit& hit)
{
    return std::any_of(exceptions().begin(), exceptions().end(),
        [&hit](const Exception& e) { return hit.file == QLatin1String(e.file) && hit.what == QLatin1String(e.what); });
}

/// The text with every comment and the inside of every string and character literal blanked out, so that
/// words in them are not read as code; lines and columns stay where they were.
QString codeOnly(const QString& text)
{
    enum class In { Code, LineComment, BlockComment, String, Char, RawString };
    QString code = text;
    In in = In::Code;
    QString rawEnd;
    const auto blank = [&code](qsizetype i) {
        if (code[i] != u'\n')
            code[i] = u' ';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        switch (in) {
        case In::Code:
            if (c == u'/' && next == u'/') {
                in = In::LineComment;
                blank(i);
            } else if (c == u'/' && next == u'*') {
                in = In::BlockComment;
                blank(i);
                blank(++i);
            } else if (c == u'"' && i > 0 && text[i - 1] == u'R') {
                const qsizetype open = text.indexOf(u'(', i);
                rawEnd = u')' + text.mid(i + 1, open - i - 1) + u'"';
                in = In::RawString;
                for (qsizetype j = i + 1; j <= open; ++j)
                    blank(j);
                i = open;
            } else if (c == u'"') {
                in = In::String;
            } else if (c == u'\'') {
                // A digit separator (1'000) stands inside a number; a character literal anywhere else.
                qsizetype start = i;
                while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
                    --start;
                if (start == i || !text[start].isDigit())
                    in = In::Char;
            }
            break;
        case In::LineComment:
            if (c == u'\n')
                in = In::Code;
            else
                blank(i);
            break;
        case In::BlockComment:
            blank(i);
            if (c == u'*' && next == u'/') {
                blank(++i);
                in = In::Code;
            }
            break;
        case In::String:
        case In::Char:
            if (c == u'\\') {
                blank(i);
                if (i + 1 < text.size())
                    blank(++i);
            } else if (c == (in == In::String ? u'"' : u'\'')) {
                in = In::Code;
            } else {
                blank(i);
            }
            break;
        case In::RawString:
            if (text.mid(i, rawEnd.size()) == rawEnd) {
                for (qsizetype j = i; j < i + rawEnd.size() - 1; ++j)
                    blank(j);
                i += rawEnd.size() - 1;
                in = In::Code;
            } else {
                blank(i);
            }
            break;
        }
    }
    return code;
}

/// Where the bracket opened at `open` closes, counting the brackets between; -1 when it never does.
qsizetype closing(const QString& code, qsizetype open)
{
    const QChar opener = code[open];
    const QChar closer = opener == u'{' ? u'}' : u')';
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == opener)
            ++depth;
        else if (code[i] == closer && --depth == 0)
            return i;
    }
    return -1;
}

int lineAt(const QString& code, qsizetype position)
{
    return int(code.left(position).count(u'\n')) + 1;
}

/// A class or struct defined in a source: its name, the names of its bases and where its body runs.
struct ClassBody {
    QString name;
    QStringList bases;
    qsizetype begin = 0;
    qsizetype end = 0;
};

/// A paint function defined in a source (`paintEvent`, `paint`, a style's `draw…`, a row's `paintRow`), in a
/// class body or out of it: the class it belongs to, if any, and where its body runs. A row's `paintRow` is
/// painted inside its base's paint, which draws the ring.
struct PaintBody {
    QString owner;
    int line = 0; ///< where its name stands
    qsizetype begin = 0;
    qsizetype end = 0;
    bool inBasesPaint = false;
};

/// What a class says of the keyboard on itself (never on a child's): that it keeps it off, that it takes it.
struct FocusPolicy {
    bool noFocus = false;
    bool takes = false;
};

QList<ClassBody> classBodies(const QString& code)
{
    static const QRegularExpression head(QStringLiteral(
        R"((\benum\s+)?\b(?:class|struct)\s+(?:\w+_EXPORT\s+)?(?:\w+\s*::\s*)*(\w+)\s*(?:final\s*)?(?::([^{;()]*))?\{)"));
    QList<ClassBody> found;
    for (auto it = head.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) > 0)
            continue;
        ClassBody body;
        body.name = m.captured(2);
        for (QString base : m.captured(3).split(u',', Qt::SkipEmptyParts)) {
            base.remove(QRegularExpression(QStringLiteral(R"(<.*>)")));
            const QStringList words = base.split(QRegularExpression(QStringLiteral(R"([\s:]+)")), Qt::SkipEmptyParts);
            if (!words.isEmpty())
                body.bases.append(words.last());
        }
        body.begin = m.capturedEnd(0) - 1;
        body.end = closing(code, body.begin);
        found.append(body);
    }
    return found;
}

QList<PaintBody> paintBodies(const QString& code, const QList<ClassBody>& classes)
{
    static const QRegularExpression name(QStringLiteral(
        R"(\b(?:(\w+)\s*::\s*)?(paintEvent|paint|paintRow|drawControl|drawPrimitive|drawComplexControl)\s*\()"));
    static const QRegularExpression afterParameters(
        QStringLiteral(R"(^\s*(?:(?:const|override|final|noexcept)\s*)*\{)"));
    QList<PaintBody> found;
    for (auto it = name.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype parameters = closing(code, m.capturedEnd(0) - 1);
        if (parameters < 0)
            continue;
        // A definition has its body next; a declaration or a call has not.
        const QRegularExpressionMatch body = afterParameters.match(code.mid(parameters + 1, 200));
        if (!body.hasMatch())
            continue;
        PaintBody paint;
        paint.begin = parameters + body.capturedEnd(0);
        paint.end = closing(code, paint.begin);
        paint.owner = m.captured(1);
        paint.line = lineAt(code, m.capturedStart(2));
        paint.inBasesPaint = m.captured(2) == QLatin1String("paintRow");
        if (paint.owner.isEmpty()) {
            // Defined in a class body: the innermost class around it.
            qsizetype innermost = -1;
            for (const ClassBody& c : classes) {
                if (c.begin < m.capturedStart(0) && m.capturedStart(0) < c.end && c.begin > innermost) {
                    innermost = c.begin;
                    paint.owner = c.name;
                }
            }
        }
        if (paint.end > paint.begin)
            found.append(paint);
    }
    return found;
}

/// The bodies of the functions of `names` defined in `code`, in a class body or out of it.
QList<std::pair<qsizetype, qsizetype>> functionBodies(const QString& code, const QString& names)
{
    const QRegularExpression name(QStringLiteral(R"(\b(?:\w+\s*::\s*)?(%1)\s*\()").arg(names));
    static const QRegularExpression afterParameters(
        QStringLiteral(R"(^\s*(?:(?:const|override|final|noexcept)\s*)*\{)"));
    QList<std::pair<qsizetype, qsizetype>> found;
    for (auto it = name.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype parameters = closing(code, m.capturedEnd(0) - 1);
        if (parameters < 0)
            continue;
        const QRegularExpressionMatch body = afterParameters.match(code.mid(parameters + 1, 200));
        if (!body.hasMatch())
            continue;
        const qsizetype begin = parameters + body.capturedEnd(0);
        const qsizetype end = closing(code, begin);
        if (end > begin)
            found.append({ begin, end });
    }
    return found;
}

/// The constructors defined out of their class body in `code`: the class's name and where the body runs
/// (past the list of members it sets up, whose braces it steps over).
QList<ClassBody> constructorBodies(const QString& code)
{
    static const QRegularExpression head(QStringLiteral(R"(\b(\w+)\s*::\s*\1\s*\()"));
    QList<ClassBody> found;
    for (auto it = head.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype parameters = closing(code, m.capturedEnd(0) - 1);
        if (parameters < 0)
            continue;
        int depth = 0;
        for (qsizetype i = parameters + 1; i < code.size(); ++i) {
            const QChar c = code[i];
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            } else if (depth == 0 && c == u';') {
                break; // a declaration or a call
            } else if (depth == 0 && c == u'{') {
                qsizetype before = i - 1;
                while (before > parameters && code[before].isSpace())
                    --before;
                if (code[before].isLetterOrNumber() || code[before] == u'_') {
                    // A member set up with braces.
                    i = closing(code, i);
                    if (i < 0)
                        break;
                    continue;
                }
                ClassBody body;
                body.name = m.captured(1);
                body.begin = i;
                body.end = closing(code, i);
                if (body.end > body.begin)
                    found.append(body);
                break;
            }
        }
    }
    return found;
}

/// What each class of `code` says of the keyboard on itself, in its class body or its constructor: a call of
/// `setFocusPolicy` on itself, never on a member or a child.
QHash<QString, FocusPolicy> focusPolicies(const QString& code, const QList<ClassBody>& classes)
{
    static const QRegularExpression own(
        QStringLiteral(R"((?:(?<![\w.>])|\bthis\s*->\s*)setFocusPolicy\s*\(\s*Qt::(\w+)\s*\))"));
    const QList<ClassBody> constructors = constructorBodies(code);
    QHash<QString, FocusPolicy> policies;
    for (auto it = own.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype at = m.capturedStart(0);
        QString owner;
        qsizetype innermost = -1;
        for (const QList<ClassBody>* bodies : { &classes, &constructors }) {
            for (const ClassBody& c : *bodies) {
                if (c.begin < at && at < c.end && c.begin > innermost) {
                    innermost = c.begin;
                    owner = c.name;
                }
            }
        }
        if (owner.isEmpty())
            continue;
        if (m.captured(1) == QLatin1String("NoFocus"))
            policies[owner].noFocus = true;
        else
            policies[owner].takes = true;
    }
    return policies;
}

/// The statement that begins at `from`: up to its `;`, or its block, at its own depth; where it ends a
/// condition begun on an earlier line, up to that. An `if`'s condition takes the statement it governs along.
QString statementAt(const QString& code, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return code.mid(from, i - from);
        } else if (depth == 0 && c == u';') {
            return code.mid(from, i - from + 1);
        } else if (depth == 0 && c == u'{') {
            const qsizetype end = closing(code, i);
            return code.mid(from, (end < 0 ? code.size() : end + 1) - from);
        }
    }
    return code.mid(from);
}

/// The arguments of the call whose bracket opens at `open`, split at its own commas.
QStringList argumentsAt(const QString& code, qsizetype open)
{
    const qsizetype close = closing(code, open);
    QStringList arguments;
    if (close < 0)
        return arguments;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'{' || c == u'[')
            ++depth;
        else if (c == u')' || c == u'}' || c == u']')
            --depth;
        else if (c == u',' && depth == 0) {
            arguments << code.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    arguments << code.mid(start, close - start).trimmed();
    return arguments;
}

/// What `argument`, met at `at` in `code`, stands for: the initialiser of the last variable of that name set
/// before it, or the argument itself when it names none.
QString tracedToItsInitialiser(const QString& code, qsizetype at, const QString& argument)
{
    static const QRegularExpression name(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
    if (!name.match(argument).hasMatch())
        return argument;
    const QRegularExpression set(
        QStringLiteral(R"(\b%1\s*(=(?!=)([^;]*);|\{([^;{}]*)\}\s*;))").arg(QRegularExpression::escape(argument)));
    QString initialiser = argument;
    for (auto it = set.globalMatch(code.left(at)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        initialiser = (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3)).trimmed();
    }
    return initialiser;
}

/// The button classes Qt gives, which every hand-painted button descends from.
const QSet<QString>& qtButtons()
{
    static const QSet<QString> names { QStringLiteral("QAbstractButton"), QStringLiteral("QPushButton"),
        QStringLiteral("QToolButton"), QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton"),
        QStringLiteral("QCommandLinkButton") };
    return names;
}

QList<Source> sourcesUnder(const QString& root)
{
    QList<Source> sources;
    QDirIterator it(
        root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            sources.append({ QDir(root).relativeFilePath(path), QString::fromUtf8(file.readAll()) });
    }
    return sources;
}

QList<Hit> scan(const QList<Source>& sources)
{
    static const QRegularExpression focusRead(QStringLiteral(R"(\bhasFocus\s*\(\s*\)|\bState_HasFocus\b)"));
    static const QRegularExpression hoverRead(
        QStringLiteral(R"(\bunderMouse\s*\(\s*\)|\bState_MouseOver\b|\bWA_UnderMouse\b)"));
    // The ring painted: drawn round the control, round a bordered one as its face has it, or as the tint under a row.
    static const QRegularExpression ringPainted(
        QStringLiteral(R"(\b(FocusRing\s*::\s*paint(Tint)?|BorderedFace\s*::\s*paintFocus)\s*\()"));
    static const QRegularExpression basePaint(QStringLiteral(R"(\b(\w+)\s*::\s*paintEvent\s*\()"));
    // The hover handed on, in the statement that reads it: to the borderless wash (its face's state), or to
    // the style that draws the control (its option's state).
    static const QRegularExpression hoverHandedOn(
        QStringLiteral(R"(\bpaintFace\s*\(|\bdraw(Control|ComplexControl|Primitive)\s*\(|)"
                       R"(\.\s*(state|hovered)\s*(\|=|&=|=(?!=))|\.\s*state\s*\.\s*setFlag\s*\()"));
    // The pointer kept in a member by the widget's own enter and leave.
    static const QRegularExpression hoverKept(QStringLiteral(R"(\b(m_\w+)\s*=\s*(true|false)\b)"));
    // Where the ring would show, a look drawn: the statement an `if` on it governs paints the ring.
    static const QRegularExpression ringAsked(QStringLiteral(R"(\bif\s*\()"));
    static const QRegularExpression ringShows(QStringLiteral(R"(\bFocusRing\s*::\s*shows\s*\()"));
    static const QRegularExpression ringShowsNegated(QStringLiteral(R"(!\s*FocusRing\s*::\s*shows\s*\()"));
    // A rounded rectangle whose corners are each half of something: the ends of a capsule.
    static const QRegularExpression roundedRect(QStringLiteral(R"(\b(drawRoundedRect|addRoundedRect)\s*\()"));
    static const QRegularExpression half(QStringLiteral(R"((/\s*2(\.0*)?|\*\s*0?\.50*)\s*$)"));
    // Bases whose painting draws no ring: a plain widget or frame paints nothing of a button.
    static const QSet<QString> ringless { QStringLiteral("QWidget"), QStringLiteral("QFrame") };

    struct Read {
        const Source* source;
        QString code;
        QList<ClassBody> classes;
        QList<PaintBody> paints;
    };
    QList<Read> reads;
    QHash<QString, QList<ClassBody>> classesIn; // by file
    QHash<QString, QList<ClassBody>> classesNamed;
    QHash<QString, QHash<QString, FocusPolicy>> policiesIn; // by file, then class
    for (const Source& source : sources) {
        Read read { &source, codeOnly(source.text), {}, {} };
        read.classes = classBodies(read.code);
        read.paints = paintBodies(read.code, read.classes);
        for (const ClassBody& c : std::as_const(read.classes)) {
            classesIn[source.file].append(c);
            classesNamed[c.name].append(c);
        }
        policiesIn.insert(source.file, focusPolicies(read.code, read.classes));
        reads.append(read);
    }
    // The class a name stands for in `file`: a file-local class may share its name with another file's,
    // so the file's own, then its header's, then any of that name.
    const auto classNamed = [&](const QString& name, const QString& file) -> QList<ClassBody> {
        QString header = file;
        header.replace(QRegularExpression(QStringLiteral(R"(\.cpp$)")), QStringLiteral(".h"));
        for (const QString& place : { file, header }) {
            QList<ClassBody> here;
            for (const ClassBody& c : classesIn.value(place)) {
                if (c.name == name)
                    here.append(c);
            }
            if (!here.isEmpty())
                return here;
        }
        return classesNamed.value(name);
    };
    // Whether a class descends from one of Qt's buttons.
    std::function<bool(const QString&, const QString&, int)> isButton
        = [&](const QString& name, const QString& file, int depth) {
              if (qtButtons().contains(name))
                  return true;
              const QList<ClassBody> named = classNamed(name, file);
              return depth < 20 && std::any_of(named.begin(), named.end(), [&](const ClassBody& c) {
                  return std::any_of(c.bases.begin(), c.bases.end(),
                      [&](const QString& base) { return isButton(base, file, depth + 1); });
              });
          };
    // Every class a class descends from, by name.
    std::function<void(const QString&, const QString&, int, QSet<QString>&)> addAncestors
        = [&](const QString& name, const QString& file, int depth, QSet<QString>& found) {
              if (depth > 20)
                  return;
              for (const ClassBody& c : classNamed(name, file)) {
                  for (const QString& base : c.bases) {
                      found.insert(base);
                      addAncestors(base, file, depth + 1, found);
                  }
              }
          };
    // Whether a paint leaves the painting to one of its class's own bases that draws the ring.
    const auto leavesPaintingToItsBase = [&](const QString& body, const QString& owner, const QString& file) {
        QSet<QString> bases;
        addAncestors(owner, file, 0, bases);
        for (auto it = basePaint.globalMatch(body); it.hasNext();) {
            const QString base = it.next().captured(1);
            if (bases.contains(base) && !ringless.contains(base))
                return true;
        }
        return false;
    };
    // What a class says of the keyboard on itself, in its file or the one its header goes with.
    const auto policyOf = [&](const QString& name, const QString& file) {
        FocusPolicy policy;
        QString other = file;
        other.replace(QRegularExpression(QStringLiteral(R"(\.cpp$)")), QStringLiteral(".h"));
        if (other == file)
            other.replace(QRegularExpression(QStringLiteral(R"(\.h$)")), QStringLiteral(".cpp"));
        for (const QString& place : { file, other }) {
            const FocusPolicy said = policiesIn.value(place).value(name);
            policy.noFocus = policy.noFocus || said.noFocus;
            policy.takes = policy.takes || said.takes;
        }
        return policy;
    };
    // Whether a class keeps the keyboard off itself, so it never shows keyboard focus.
    const auto keyboardFree = [&](const QString& name, const QString& file) {
        const FocusPolicy policy = policyOf(name, file);
        return policy.noFocus && !policy.takes;
    };

    QList<Hit> hits;
    for (const Read& read : std::as_const(reads)) {
        const QString& file = read.source->file;
        const QStringList lines = read.source->text.split(u'\n');
        const QStringList codeLines = read.code.split(u'\n');
        QList<qsizetype> lineStarts { 0 };
        for (qsizetype i = 0; i < read.code.size(); ++i) {
            if (read.code[i] == u'\n')
                lineStarts << i + 1;
        }
        const auto place = [&](int line) {
            return QStringLiteral("src/%1:%2: %3").arg(file).arg(line).arg(lines.value(line - 1).trimmed());
        };
        // The members the widget's own enter and leave keep the pointer in.
        QStringList kept;
        for (const auto& [begin, end] : functionBodies(read.code, QStringLiteral("enterEvent|leaveEvent"))) {
            for (auto it = hoverKept.globalMatch(read.code.mid(begin, end - begin)); it.hasNext();) {
                const QString member = it.next().captured(1);
                if (!kept.contains(member))
                    kept << member;
            }
        }
        // The member functions defined here out of their class, by class and name: a paint may leave part of
        // its painting (its cells, the ring round the one with the keyboard) to one of them.
        QHash<std::pair<QString, QString>, QString> members;
        static const QRegularExpression memberHead(QStringLiteral(R"(\b(\w+)\s*::\s*(\w+)\s*\()"));
        static const QRegularExpression afterMemberParameters(
            QStringLiteral(R"(^\s*(?:(?:const|override|final|noexcept)\s*)*\{)"));
        for (auto it = memberHead.globalMatch(read.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype parameters = closing(read.code, m.capturedEnd(0) - 1);
            if (parameters < 0)
                continue;
            const QRegularExpressionMatch body = afterMemberParameters.match(read.code.mid(parameters + 1, 200));
            if (!body.hasMatch())
                continue;
            const qsizetype begin = parameters + body.capturedEnd(0);
            const qsizetype end = closing(read.code, begin);
            if (end > begin)
                members.insert({ m.captured(1), m.captured(2) }, read.code.mid(begin, end - begin));
        }
        // Whether a paint of `owner` paints the ring, itself or through a member function it calls.
        const auto paintsTheRing = [&](const QString& body, const QString& owner) {
            if (ringPainted.match(body).hasMatch())
                return true;
            static const QRegularExpression call(QStringLiteral(R"(\b(\w+)\s*\()"));
            for (auto it = call.globalMatch(body); it.hasNext();) {
                const auto found = members.constFind({ owner, it.next().captured(1) });
                if (found != members.cend() && ringPainted.match(*found).hasMatch())
                    return true;
            }
            return false;
        };
        const QRegularExpression keptRead(
            kept.isEmpty() ? QStringLiteral("(?!)") : QStringLiteral(R"(\b(%1)\b)").arg(kept.join(u'|')));
        QSet<int> paintLines;
        for (const PaintBody& paint : read.paints) {
            const QString body = read.code.mid(paint.begin, paint.end - paint.begin);
            for (int line = lineAt(read.code, paint.begin); line <= lineAt(read.code, paint.end); ++line)
                paintLines.insert(line);
            // Where the ring would show, the statement an `if` on it governs paints the ring, not a look of its own.
            for (auto it = ringAsked.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype condition = paint.begin + m.capturedEnd(0) - 1;
                const qsizetype conditionEnd = closing(read.code, condition);
                if (conditionEnd < 0)
                    continue;
                const QString asked = read.code.mid(condition, conditionEnd - condition);
                if (!ringShows.match(asked).hasMatch() || ringShowsNegated.match(asked).hasMatch())
                    continue;
                if (!ringPainted.match(statementAt(read.code, conditionEnd + 1)).hasMatch()) {
                    const int line = lineAt(read.code, paint.begin + m.capturedStart(0));
                    hits.append({ file, line, place(line), kOwnFocusLook });
                }
            }
            if (paint.inBasesPaint || paintsTheRing(body, paint.owner)
                || leavesPaintingToItsBase(body, paint.owner, file) || keyboardFree(paint.owner, file))
                continue;
            // A button painted by hand paints the ring, or leaves the painting, focus and all, to the class it
            // extends: one of its own bases that draws a button. So does any other control that takes the keyboard.
            if (isButton(paint.owner, file, 0))
                hits.append({ file, paint.line, place(paint.line), kButtonWithoutRing });
            else if (policyOf(paint.owner, file).takes)
                hits.append({ file, paint.line, place(paint.line), kControlWithoutRing });
        }
        // A capsule: both corners half of something, the shape's height as a rule.
        if (file != QLatin1String("design/kit/CapsuleShape.cpp")) {
            for (auto it = roundedRect.globalMatch(read.code); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                QStringList arguments = argumentsAt(read.code, m.capturedEnd(0) - 1);
                if (!arguments.isEmpty() && arguments.last().startsWith(QLatin1String("Qt::")))
                    arguments.removeLast();
                // A radius held in a variable is read where it was set.
                for (QString& argument : arguments)
                    argument = tracedToItsInitialiser(read.code, m.capturedStart(0), argument);
                if (arguments.size() >= 3 && half.match(arguments.last()).hasMatch()
                    && half.match(arguments[arguments.size() - 2]).hasMatch()) {
                    const int line = lineAt(read.code, m.capturedStart(0));
                    hits.append({ file, line, place(line), kCapsuleByHand });
                }
            }
        }
        for (int i = 0; i < codeLines.size(); ++i) {
            const QString& code = codeLines[i];
            if (code.trimmed().isEmpty())
                continue;
            const int line = i + 1;
            for (const Primitive& primitive : primitives()) {
                if ((!primitive.owner || file != QLatin1String(primitive.owner))
                    && primitive.pattern.match(code).hasMatch())
                    hits.append({ file, line, place(line), QString::fromLatin1(primitive.what) });
            }
            if (paintLines.contains(line) && focusRead.match(code).hasMatch()
                && !code.contains(QLatin1String("FocusRing")) && file != QLatin1String("design/kit/FocusRing.cpp"))
                hits.append({ file, line, place(line), kOwnFocusLook });
            // The pointer's look is the borderless button's wash, or the style's: read where it is handed on,
            // statement by statement, however the pointer is read.
            if (paintLines.contains(line) && (hoverRead.match(code).hasMatch() || keptRead.match(code).hasMatch())
                && !hoverHandedOn.match(statementAt(read.code, lineStarts.value(i))).hasMatch())
                hits.append({ file, line, place(line), kOwnHoverLook });
        }
    }
    return hits;
}

TEST(KitPrimitives, FeaturesReachThePrimitivesTheKitOwnsThroughTheKit)
{
    ASSERT_TRUE(QFile::exists(sourceRoot() + QStringLiteral("/design/kit/FocusRing.cpp")))
        << "sources not found under " << sourceRoot().toStdString();
    for (const Hit& hit : scan(sourcesUnder(sourceRoot()))) {
        if (!excepted(hit))
            ADD_FAILURE() << hit.what.toStdString() << " built outside the kit at " << hit.place.toStdString();
    }
}

TEST(KitPrimitives, EveryOwnerAndExceptionStillNamesAPlaceThatHoldsItsPrimitive)
{
    // An exception left behind after its place moved to the kit would let the next such place pass unseen;
    // an owner that moved would leave the primitive with no place allowed.
    const QList<Hit> hits = scan(sourcesUnder(sourceRoot()));
    for (const Exception& e : exceptions()) {
        const bool held = std::any_of(hits.begin(), hits.end(),
            [&e](const Hit& hit) { return hit.file == QLatin1String(e.file) && hit.what == QLatin1String(e.what); });
        EXPECT_TRUE(held) << e.file << ": " << e.what << " is no longer there";
    }
    for (const Primitive& primitive : primitives()) {
        if (!primitive.owner)
            continue;
        EXPECT_TRUE(QFile::exists(sourceRoot() + u'/' + QLatin1String(primitive.owner)))
            << primitive.owner << ", the owner of " << primitive.what << ", is gone";
    }
}

TEST(KitPrimitives, APlantedCopyOfAScreenFailsTheCheckAtEachPlantedPrimitive)
{
    // A screen's source with primitives planted where a check that reads line by line cannot see them, and
    // one of looks drawn past the kit in every way the check knows of, each marked by a comment
    // "planted: <what>" on its line.
    struct Planted {
        const char* fixture;
        const char* poses; ///< the source it stands in for, relative to src/
        int cases;
    };
    const Planted planted[] {
        { "PlantedPrimitives.cpp.txt", "features/Converter/ConverterView.cpp", 13 },
        { "PlantedKitLooks.cpp.txt", "features/Budgets/BudgetTiles.cpp", 11 },
        { "PlantedCapsules.cpp.txt", "features/Budgets/LimitCard.cpp", 3 },
    };
    // Read beside the real sources, which tell which classes are buttons.
    const QList<Source> real = sourcesUnder(sourceRoot());
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.fixture);
        QFile file(QStringLiteral(PENNAFOR_TEST_DATA_DIR "/") + QLatin1String(p.fixture));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const Source copy { QString::fromLatin1(p.poses), QString::fromUtf8(file.readAll()) };
        QStringList wanted;
        const QStringList lines = copy.text.split(u'\n');
        static const QRegularExpression mark(QStringLiteral(R"(// planted: (.+)$)"));
        for (int i = 0; i < lines.size(); ++i) {
            if (const QRegularExpressionMatch m = mark.match(lines[i]); m.hasMatch())
                wanted << QStringLiteral("%1: %2").arg(i + 1).arg(m.captured(1).trimmed());
        }
        ASSERT_EQ(wanted.size(), p.cases);

        QList<Source> sources = real;
        sources.erase(
            std::remove_if(sources.begin(), sources.end(), [&copy](const Source& s) { return s.file == copy.file; }),
            sources.end());
        sources.append(copy);
        QStringList found;
        for (const Hit& hit : scan(sources)) {
            if (hit.file == copy.file)
                found << QStringLiteral("%1: %2").arg(hit.line).arg(hit.what);
        }
        wanted.sort();
        found.sort();
        EXPECT_EQ(found.join(u'\n').toStdString(), wanted.join(u'\n').toStdString());
    }
}

TEST(KitPrimitives, CommentsAndTextsAreNotReadAsCode)
{
    const QString text = QStringLiteral("int a = 1'000; // QGroupBox\n"
                                        "/* QGroupBox\n QGroupBox */ auto s = QStringLiteral(\"QGroupBox\");\n"
                                        "auto r = R\"x(QGroupBox \" )\" )x\"; QChar c = u'\\''; QGroupBox* b;\n");
    const QStringList lines = codeOnly(text).split(u'\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_FALSE(lines[0].contains(QLatin1String("QGroupBox")));
    EXPECT_TRUE(lines[0].contains(QLatin1String("1'000")));
    EXPECT_FALSE(lines[1].contains(QLatin1String("QGroupBox")));
    EXPECT_FALSE(lines[2].contains(QLatin1String("QGroupBox")));
    EXPECT_TRUE(lines[2].contains(QLatin1String("auto s")));
    EXPECT_EQ(lines[3].count(QLatin1String("QGroupBox")), 1);
    EXPECT_TRUE(lines[3].contains(QLatin1String("QGroupBox* b;")));
}

} // namespace
