#include "workflow/json_lines.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

/// `json` read by Qt's JSON parser; a null document when it is no JSON.
QJsonDocument Parse(const std::string& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << json << ": " << error.errorString().toStdString();
    return document;
}

TEST(JsonLinesTest, StringsComeBackFromAJsonParserAsTheyWent) {
    const struct {
        std::string text;
        std::string parsed;
    } cases[] = {
        {"plain", "plain"},
        {"quote \" and backslash \\", "quote \" and backslash \\"},
        {"line\nfeed\rreturn\ttab", "line\nfeed\rreturn\ttab"},
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
        {"escape \x1b[31m and del \x7f", "escape \x1b[31m and del \x7f"},
        {"utf-8 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a",
         "utf-8 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8a"},
        // Bytes that are no UTF-8: Latin-1, a lone continuation byte, an overlong form, a
        // surrogate, a sequence cut short at the end.
        {"caf\xe9", "caf\\xe9"},
        {"\x80x", "\\x80x"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"end \xe2\x82", "end \\xe2\\x82"},
    };
    for (const auto& c : cases) {
        const std::string line = "[" + JsonString(c.text) + "]";
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        const QJsonDocument document = Parse(line);
        ASSERT_TRUE(document.isArray()) << line;
        const QByteArray parsed = document.array().at(0).toString().toUtf8();
        EXPECT_EQ(std::string(parsed.constData(), static_cast<std::size_t>(parsed.size())),
                  c.parsed)
            << line;
    }
}

TEST(JsonLinesTest, ObjectsHoldEveryKindOfValueAndTimesReadBackAsTheSameMoment) {
    const std::time_t moment = 1797130805;  // a winter morning
    JsonObject object;
    object.Add("text", "a\"b")
        .Add("number", std::int64_t{1} << 40)
        .Add("small", -3)
        .Add("yes", true)
        .Add("nothing", std::optional<std::string>())
        .Add("list", std::vector<std::string>{"one", "t\nwo"})
        .AddRaw("inner", JsonObject().Add("k", "v").Text())
        .Add("time", IsoTimestamp(moment));
    const QJsonObject parsed = Parse(object.Text()).object();
    EXPECT_EQ(parsed["text"].toString(), "a\"b");
    EXPECT_EQ(parsed["number"].toInteger(), std::int64_t{1} << 40);
    EXPECT_EQ(parsed["small"].toInt(), -3);
    EXPECT_TRUE(parsed["yes"].toBool());
    EXPECT_TRUE(parsed["nothing"].isNull());
    EXPECT_EQ(parsed["list"].toArray().at(1).toString(), "t\nwo");
    EXPECT_EQ(parsed["inner"].toObject()["k"].toString(), "v");
    const QString time = parsed["time"].toString();
    EXPECT_TRUE(QDateTime::fromString(time, Qt::ISODate).isValid()) << time.toStdString();
    EXPECT_EQ(QDateTime::fromString(time, Qt::ISODate).toSecsSinceEpoch(), moment)
        << time.toStdString();
    EXPECT_EQ(JsonObject().Text(), "{}");
}

}  // namespace
