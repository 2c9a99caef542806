// libFuzzer target for the check a style library passes before QGIS's
// document parser sees it. Beyond "no crash, no leak, no hang": whatever the
// check passes, Qt's DOM parser (what QGIS reads a library with) takes
// without exhausting its stack, no deeper than the limit, and with the same
// symbols the check found; the check of a file agrees with the check of its
// bytes.
#include "VTStyleLibraryXml.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "style library fuzz property broken: %s\n", what);
    std::abort();
}

const QString& scratch()
{
    static const QString path = QStringLiteral("/tmp/vt_fuzz_style_%1.xml").arg(getpid());
    return path;
}

// Deepest nesting of the DOM tree, walked without recursion.
int depthOf(const QDomDocument& document)
{
    int deepest = 0;
    std::vector<std::pair<QDomNode, int>> pending{{document.documentElement(), 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement())
                pending.emplace_back(child, depth + 1);
        }
    }
    return deepest;
}

QStringList symbolNamesOf(const QDomDocument& document)
{
    QStringList names;
    const QDomElement symbols = document.documentElement().firstChildElement(QStringLiteral("symbols"));
    for (QDomElement symbols_ = symbols; !symbols_.isNull(); symbols_ = symbols_.nextSiblingElement("symbols")) {
        for (QDomElement e = symbols_.firstChildElement("symbol"); !e.isNull(); e = e.nextSiblingElement("symbol"))
            names << e.attribute(QStringLiteral("name"));
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const StyleLibraryCheck check = checkStyleLibrary(bytes);
    {
        QFile file(scratch());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("scratch file");
        file.write(bytes);
    }
    const StyleLibraryCheck fromFile = checkStyleLibraryFile(scratch());
    if (fromFile.reason != check.reason || fromFile.bytes != check.bytes)
        fail("the file and its bytes are judged differently");
    if (!check.passed()) {
        if (!check.bytes.isEmpty() || !check.symbols.isEmpty())
            fail("a refused library handed bytes or symbols on");
        return 0;
    }
    if (check.bytes != bytes)
        fail("the bytes handed on are not the bytes checked");

    QDomDocument document;
    if (!document.setContent(check.bytes))
        return 0; // QGIS then says why itself
    if (depthOf(document) > StyleLibraryDepthLimit)
        fail("the parser built a tree deeper than the check allows");
    if (document.documentElement().tagName() != QLatin1String("qgis_style"))
        fail("a library with another root passed");
    QStringList found;
    for (const StyleLibrarySymbol& symbol : check.symbols)
        found << symbol.name;
    if (found != symbolNamesOf(document))
        fail("the check and the parser see different symbols");
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
