/*
 * Checks the interface texts, which are addressed by row number: the same row must carry the same
 * message in the English, Swedish and Russian columns. Chosen rows are pinned to exact texts, so a
 * row added or dropped in one column shows up as mismatches further down, while a scan over all
 * rows checks what holds for every text. The start-up and text tests only read the shared object
 * l. Switching is tried on a separate table, which keeps the start-up test independent of the
 * order in which the tests run.
 */
#include "editor/languages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

// Bytes form well-formed UTF-8 (no overlong forms, no surrogates).
bool ValidUtf8(const std::string& text) {
    // At the top of each turn i stands on the first byte of a character. An empty string never
    // enters the loop and counts as well-formed.
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        // The high bits of the lead byte give the number of bytes that follow, and the rest start
        // the code point. A stray continuation byte (0x80 to 0xBF) matches none of the patterns
        // and is refused.
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The last byte needed is at i + extra, so a character cut off by the end of the string is
        // refused before the loop reads past it.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Indexed by extra: the smallest code point that needs that many following bytes. C0 80
        // decodes to 0, below 0x80, and is refused as overlong; ED A0 80 decodes to 0xD800, a
        // surrogate.
        const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

TEST(Languages, EnglishIsActiveAfterStartUp) {
    EXPECT_EQ(l.current, Languages::English);
    ASSERT_EQ(l.active.size(), 130u);
    EXPECT_EQ(l.active, l.english);
    EXPECT_EQ(l.swedish.size(), 130u);
    EXPECT_EQ(l.russian.size(), 130u);
}

TEST(Languages, TellingRowsInAllThreeLanguages) {
    struct Row {
        size_t index;
        const char* english;
        const char* swedish;
        const char* russian;
    };
    const Row rows[] = {
        {0, "Shape", "Form", "Фигура"},
        {20, "FOV", "FOV", "FOV"},
        {22, "Exit engine", "Avsluta motorn", "Выйти из движка"},
        {36, "Language", "Språk", "Язык"},
        {47, "None", "Ingen", "Нет"},
        {67, "Skybox", "Skybox", "Skybox"},
        {68, "Zentrik AI", "Zentrik AI", "Zentrik AI"},
        {86, "Code KXAPI", "KXAPI-kod", "Код KXAPI"},
        {90, "Can't connect to Quillory Software servers", "Kan inte ansluta till Quillory Software-servrar",
         "Не удалось подключиться к серверам Quillory Software"},
        {94, "Build", "Bygg", "Собрать"},
        {95, "Build is running; editor input remains active.", "Bygg pågår; redigerarens inmatning är aktiv.",
         "Сборка выполняется; редактор продолжает принимать ввод."},
        {96, "Build error", "Byggfel", "Ошибка сборки"},
        {100, "Kovrin Logic Code", "Kovrin Logic-kod", "Код Kovrin Logic"},
        {120, "Level Creator", "Nivåskapare", "Создание уровня"},
        {121, "Build Message", "Byggmeddelande", "Сообщение сборки"},
        {124, "Failed to import model", "Kunde inte importera modellen", "Не удалось импортировать модель"},
        {125, "Unsaved changes", "Osparade ändringar", "Несохранённые изменения"},
        {127, "Discard", "Släng", "Не сохранять"},
        {128, "Saved", "Sparat", "Сохранено"},
    };
    for (const Row& row : rows) {
        // Adds the row number to any failure below, since the texts alone do not tell which row is
        // wrong.
        SCOPED_TRACE(row.index);
        EXPECT_EQ(l.english.at(row.index), row.english);
        EXPECT_EQ(l.swedish.at(row.index), row.swedish);
        EXPECT_EQ(l.russian.at(row.index), row.russian);
    }
}

TEST(Languages, EnglishLabelsTheInterfaceUses) {
    const std::pair<size_t, const char*> rows[] = {
        {1, "Pos X"},          {8, "No shape selected"}, {14, "List"},         {15, "Set Properties"},
        {17, "Creation menu"}, {31, "Pos Y"},             {32, "Pos Z"},        {58, "Cube"},
        {66, "Pyramid"},       {69, "What do you want to discover?"},          {85, "Code Select"},
        {102, "Material"},     {106, "Roughness"},        {117, "Close"},       {118, "Gizmo"},
        {123, "Zone"},
    };
    for (const auto& [index, text] : rows) EXPECT_EQ(l.english.at(index), text) << index;
}

TEST(Languages, EveryTextIsNonEmptyUtf8AndKeepsItsPunctuation) {
    for (int language : {Languages::English, Languages::Swedish, Languages::Russian}) {
        const std::vector<std::string>& column = l.Column(language);
        // Fatal, because rows 95 and 69 are indexed below without a bounds check.
        ASSERT_EQ(column.size(), 130u);
        for (size_t i = 0; i < column.size(); ++i) {
            EXPECT_FALSE(column[i].empty()) << language << ":" << i;
            EXPECT_TRUE(ValidUtf8(column[i])) << language << ":" << i;
        }
        EXPECT_EQ(column[95].back(), '.') << language;
        EXPECT_EQ(column[69].back(), '?') << language;
    }
    // The Swedish and Russian columns are translations, not copies.
    EXPECT_NE(l.swedish[10], l.english[10]);
    EXPECT_NE(l.russian[10], l.english[10]);
}

TEST(Languages, SwitchCopiesEachColumnIntoActive) {
    Languages table;
    // English comes last, so it is reached by a switch from Russian and not merely found in place.
    for (int language : {Languages::Swedish, Languages::Russian, Languages::English}) {
        ASSERT_TRUE(table.SetLanguage(language));
        EXPECT_EQ(table.current, language);
        EXPECT_EQ(table.active, table.Column(language));
    }
    // The loop ended on English. Moving to Russian first means that a refused call which fell back
    // to English would be noticed in current or active.
    table.SetLanguage(Languages::Russian);
    EXPECT_FALSE(table.SetLanguage(3));
    EXPECT_FALSE(table.SetLanguage(-1));
    EXPECT_EQ(table.current, Languages::Russian);
    EXPECT_EQ(table.active, table.russian);
}

}  // namespace
