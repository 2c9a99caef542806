/*
 * Reads and writes style libraries as line-based text, and loads a folder of them into the host's
 * style system. Reading splits each line with tokenize, and parseStyle then turns the tokens into
 * a style through the kind, colour and pattern parsers. Writing goes the other way through quoted,
 * colorText, patternText and kindText, which produce only forms the reader accepts. Both
 * directions share the pattern name tables, which map each pattern number to a name for each style
 * kind.
 */
#include "VTStyleLibraryFile.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <iterator>

using namespace VTObjects;

namespace {

// The index of a name in each table is the pattern number stored in the style; VTSymbolUtils draws
// pattern numbers in the same order.
const char* const kPointPatterns[] = {"circle", "square", "triangle", "cross", "star"};
const char* const kLinePatterns[] = {"solid", "dash", "dot", "dashdot"};
const char* const kFillPatterns[] = {"solid", "hatch", "crosshatch", "horizontal"};

// Longer lines than this are not library lines; refusing them keeps a stray
// binary file from being held in memory line by line.
constexpr int kMaxLineLength = 4096;

struct PatternNames
{
    const char* const* names;
    int count;
};

// Any style that is neither point nor line takes the fill names, matching kindText, which writes
// such styles as fill.
PatternNames patternNames(GXStyle::StyleType type)
{
    switch (type) {
    case GXStyle::ST_POINT:
        return {kPointPatterns, static_cast<int>(std::size(kPointPatterns))};
    case GXStyle::ST_LINE:
        return {kLinePatterns, static_cast<int>(std::size(kLinePatterns))};
    default:
        return {kFillPatterns, static_cast<int>(std::size(kFillPatterns))};
    }
}

// Splits on blanks; double quotes group blanks into one token.
bool tokenize(const QString& line, QStringList& tokens)
{
    QString current;
    bool inQuotes = false;
    bool hasToken = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            // A backslash escapes the next character only inside quotes; a backslash at the very
            // end of the line is kept as it is.
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                current += line.at(++i);
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            // Opening a quote starts a token even when nothing follows, so "" gives an empty
            // token; quoted relies on this to write empty names.
            inQuotes = true;
            hasToken = true;
        } else if (c.isSpace()) {
            if (hasToken)
                tokens << current;
            current.clear();
            hasToken = false;
        } else {
            current += c;
            hasToken = true;
        }
    }
    // An unclosed quote rejects the whole line, and read then skips that line.
    if (inQuotes)
        return false;
    if (hasToken)
        tokens << current;
    return true;
}

bool parseKind(const QString& text, GXStyle::StyleType& type)
{
    const QString kind = text.toLower();
    if (kind == QLatin1String("point"))
        type = GXStyle::ST_POINT;
    else if (kind == QLatin1String("line"))
        type = GXStyle::ST_LINE;
    else if (kind == QLatin1String("fill") || kind == QLatin1String("area"))
        type = GXStyle::ST_FILL;
    else
        return false;
    return true;
}

bool parseColor(const QString& text, unsigned int& argb)
{
    // "-" and "none" both mean no colour, stored as 0, which is fully transparent.
    if (text == QLatin1String("-") || text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        argb = 0u;
        return true;
    }
    // Only #rrggbb and #aarrggbb are accepted; other forms that QColor would take, such as colour
    // names or #rgb, are refused.
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9))
        return false;
    const QColor color(text);
    if (!color.isValid())
        return false;
    argb = color.rgba();
    return true;
}

bool parsePattern(const QString& text, GXStyle::StyleType type, int& pattern)
{
    const PatternNames names = patternNames(type);
    // Names match without regard to case; failing that, any integer is accepted, so numbers past
    // the named patterns and negative numbers pass through.
    for (int i = 0; i < names.count; ++i) {
        if (text.compare(QLatin1String(names.names[i]), Qt::CaseInsensitive) == 0) {
            pattern = i;
            return true;
        }
    }
    bool ok = false;
    pattern = text.toInt(&ok);
    return ok;
}

// kind name colour [outline [size [pattern]]]
GXRefPtr<GXStyle> parseStyle(const QStringList& tokens)
{
    GXStyle::StyleType type = GXStyle::ST_POINT;
    // Three to six tokens are allowed: kind, name and colour are required, and the rest are
    // optional in order. For example, "line road #1f77b4" gets an opaque black outline, size 1 and
    // pattern 0.
    if (tokens.size() < 3 || tokens.size() > 6 || !parseKind(tokens.at(0), type))
        return nullptr;
    unsigned int color = 0, outline = 0xff000000u;
    double size = type == GXStyle::ST_POINT ? 8.0 : 1.0;
    int pattern = 0;
    if (!parseColor(tokens.at(2), color))
        return nullptr;
    if (tokens.size() > 3 && !parseColor(tokens.at(3), outline))
        return nullptr;
    if (tokens.size() > 4) {
        bool ok = false;
        size = tokens.at(4).toDouble(&ok);
        if (!ok || !std::isfinite(size) || size < 0.0 || size > 1000.0)
            return nullptr;
    }
    if (tokens.size() > 5 && !parsePattern(tokens.at(5), type, pattern))
        return nullptr;
    // The style is built only after every token has parsed, so a bad line leaves nothing behind.
    GXRefPtr<GXStyle> style(new GXStyle(type, tokens.at(1)));
    style->SetColor(color);
    style->SetOutlineColor(outline);
    style->SetSize(size);
    style->SetPattern(pattern);
    return style;
}

QString quoted(const QString& name)
{
    // Empty names and names that begin with '#' are quoted, as well as names holding blanks,
    // quotes or backslashes; the empty case writes "" so that the name token is not lost.
    bool plain = !name.isEmpty() && !name.startsWith(QLatin1Char('#'));
    for (const QChar c : name)
        plain = plain && !c.isSpace() && c != QLatin1Char('"') && c != QLatin1Char('\\');
    if (plain)
        return name;
    QString escaped = name;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString colorText(unsigned int argb)
{
    const QColor color = QColor::fromRgba(argb);
    // Opaque colours are written in the short form; any other alpha uses #aarrggbb, so "none" (0)
    // is written as #00000000 and reads back as 0.
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

QString patternText(const GXStyle& style)
{
    const PatternNames names = patternNames(style.GetStyleType());
    const int pattern = style.GetPattern();
    // Pattern numbers without a name are written as digits, which parsePattern reads back.
    return pattern >= 0 && pattern < names.count ? QLatin1String(names.names[pattern]) : QString::number(pattern);
}

const char* kindText(GXStyle::StyleType type)
{
    return type == GXStyle::ST_POINT ? "point" : type == GXStyle::ST_LINE ? "line" : "fill";
}

} // namespace

QString VTStyleLibraryFile::suffix() { return QStringLiteral("vtstyle"); }

QString VTStyleLibraryFile::defaultFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/symbols"); }

GXRefPtr<GXStyleDB> VTStyleLibraryFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString name;
    std::vector<GXRefPtr<GXStyle>> styles;
    QString line;
    // Asking for one character more than the limit lets an overlong line show up as longer than
    // kMaxLineLength; such a file is then refused as a whole rather than skipped line by line.
    while (in.readLineInto(&line, kMaxLineLength + 1)) {
        if (line.size() > kMaxLineLength)
            return nullptr;
        const QString trimmed = line.trimmed();
        // Comment lines are recognised only after trimming. A style line cannot begin with '#',
        // because it begins with its kind.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        QStringList tokens;
        if (!tokenize(trimmed, tokens) || tokens.isEmpty())
            continue;
        if (tokens.at(0).compare(QLatin1String("library"), Qt::CaseInsensitive) == 0) {
            // Only the first library line with exactly one name counts; later library lines and
            // malformed ones are ignored without error.
            if (tokens.size() == 2 && name.isEmpty())
                name = tokens.at(1);
            continue;
        }
        // Style lines that cannot be parsed are dropped without error.
        if (GXRefPtr<GXStyle> style = parseStyle(tokens))
            styles.push_back(style);
    }
    // The styles are collected first because the library needs its name when it is constructed.
    // completeBaseName turns roads.v1.vtstyle into roads.v1.
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();
    GXRefPtr<GXStyleDB> styleDb(new GXStyleDB(name));
    for (const GXRefPtr<GXStyle>& style : styles)
        styleDb->AddStyle(style.get());
    return styleDb;
}

bool VTStyleLibraryFile::write(const GXStyleDB* styleDb, const QString& path)
{
    if (!styleDb)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old library in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    // read skips this header as a comment line.
    out << "# kind  name  colour  outline  size  pattern\n";
    out << "library " << quoted(styleDb->GetName().toQString()) << '\n';
    for (const GXRefPtr<GXStyle>& style : styleDb->GetStyles()) {
        // Sizes are written with QString::number's default of six significant digits.
        out << kindText(style->GetStyleType()) << ' ' << quoted(style->GetName().toQString()) << ' '
            << colorText(style->GetColor()) << ' ' << colorText(style->GetOutlineColor()) << ' '
            << QString::number(style->GetSize()) << ' ' << patternText(*style) << '\n';
    }
    out.flush();
    // The stream is flushed before its status is checked. When the stream has failed, commit is
    // not called and QSaveFile discards the temporary file.
    return out.status() == QTextStream::Ok && file.commit();
}

int VTStyleLibraryFile::loadFolder(const QString& folder)
{
    const QDir dir(folder);
    int added = 0;
    // Only readable regular files with the suffix are listed, sorted by name, which fixes the
    // order in which libraries are added.
    const QStringList files =
        dir.entryList(QStringList() << QStringLiteral("*.") + suffix(), QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& fileName : files) {
        // Files for which read returns null are skipped and not counted.
        if (GXRefPtr<GXStyleDB> styleDb = read(dir.filePath(fileName))) {
            GXStyleSystem::instance.AddStyleDB(styleDb.get());
            ++added;
        }
    }
    return added;
}
