/*
 * Blocking wrappers over VTCatalogueLocation's callback-based store and remove. Each one starts
 * the call, processes events until its callback has set an outcome or LocationAnswerMs has passed,
 * and then returns that outcome.
 */
#pragma once

#include "VTCatalogueLocation.h"

#include <QTest>

#include <optional>

// A seeder or a colleague in a test waits for its own writes: it stands for
// another program, not for the window under test.
inline constexpr int LocationAnswerMs = 60000;

// When no callback came within the wait, the result is a failed Outcome with Unreachable and "no
// answer", so callers always get an Outcome to check.
inline VTCatalogueLocation::Outcome answerOf(const std::optional<VTCatalogueLocation::Outcome>& told)
{
    return told.value_or(VTCatalogueLocation::Outcome::failed(VTResult::Unreachable, QStringLiteral("no answer")));
}

inline VTCatalogueLocation::Outcome storeNow(VTCatalogueLocation& location, const QString& locator,
                                             const QByteArray& content, const TemplateInfo& header,
                                             const QByteArray& expected)
{
    std::optional<VTCatalogueLocation::Outcome> told;
    location.store(locator, content, header, expected, [&told](const VTCatalogueLocation::Outcome& o) { told = o; });
    (void)QTest::qWaitFor([&told] { return told.has_value(); }, LocationAnswerMs);
    return answerOf(told);
}

inline VTCatalogueLocation::Outcome removeNow(VTCatalogueLocation& location, const QString& locator,
                                              const QByteArray& expected)
{
    std::optional<VTCatalogueLocation::Outcome> told;
    location.remove(locator, expected, [&told](const VTCatalogueLocation::Outcome& o) { told = o; });
    (void)QTest::qWaitFor([&told] { return told.has_value(); }, LocationAnswerMs);
    return answerOf(told);
}
