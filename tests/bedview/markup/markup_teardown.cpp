// Measures markup on the main thread, then ends with the application object
// going before or after the thread's locals ("static": a static application
// object, destroyed after them). Exits 0 when nothing went wrong on the way out.
#include "bedview/markup/MarkupDocument.h"
#include "bedview/markup/MarkupLayout.h"
#include "bedview/markup/MarkupMeasures.h"

#include <QGuiApplication>

#include <cstring>
#include <memory>

namespace {

void Measure()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    const MarkupDocument doc =
        parseMarkup(u"<B>BED 4</B> <FONT SIZE=\"18\" FACE=\"Serif\">Heart rate high</FONT>", font);
    layoutMarkup(doc, MarkupLayoutOptions{120, 0}, nullptr);
    markupStyledFont(font, MarkupFontChange{QStringLiteral("Serif"), 11, true, false, false, false});
}

} // namespace

int main(int argc, char **argv)
{
    const bool staticApplication = argc > 1 && std::strcmp(argv[1], "static") == 0;
    if (staticApplication) {
        static QGuiApplication app(argc, argv);
        Measure();
        return 0;
    }
    QGuiApplication app(argc, argv);
    Measure();
    return 0;
}
