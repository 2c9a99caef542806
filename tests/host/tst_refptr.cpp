/*
 * Tests which conversions between GXRefPtr holders the type system allows. Holders of a derived
 * class convert implicitly to holders of a base, while base-to-derived and unrelated holders
 * cannot be constructed at all; a downcast goes through dynamicCast instead.
 */
#include "GXLayer.h"
#include "GXRender.h"

#include <QTest>

#include <type_traits>

using namespace VTObjects;

// The reference-counted holder converts on its own only where the conversion
// cannot go wrong; a downcast is asked for and checked.
class tst_RefPtr : public QObject
{
    Q_OBJECT

private slots:
    void holderConvertsImplicitlyOnlyTowardsABase()
    {
        QVERIFY((std::is_convertible_v<GXRefPtr<GXFeatureLayer>, GXRefPtr<GXLayer>>));
        QVERIFY((std::is_convertible_v<GXRefPtr<GXMatchToSymbolsRender>, GXRefPtr<GXRender>>));
        // is_constructible also counts explicit constructors, so no constructor of any kind
        // accepts these.
        QVERIFY(!(std::is_constructible_v<GXRefPtr<GXFeatureLayer>, GXRefPtr<GXLayer>>));
        QVERIFY(!(std::is_constructible_v<GXRefPtr<GXMatchToSymbolsRender>, GXRefPtr<GXRender>>));
        QVERIFY(!(std::is_constructible_v<GXRefPtr<GXLayer>, GXRefPtr<GXRender>>));
    }

    void downcastGivesNullForAnotherType()
    {
        const GXRefPtr<GXRender> simple(new GXSimpleRender(nullptr));
        QVERIFY(!simple.dynamicCast<GXMatchToSymbolsRender>());
        const GXRefPtr<GXRender> matching(new GXMatchToSymbolsRender(L"CODE"));
        const GXRefPtr<GXMatchToSymbolsRender> back = matching.dynamicCast<GXMatchToSymbolsRender>();
        QCOMPARE(back.get(), matching.get());
        // Two references, because the holders matching and back share the one object.
        QCOMPARE(matching->GetRefCount(), 2L);
    }
};

QTEST_GUILESS_MAIN(tst_RefPtr)
#include "tst_refptr.moc"
