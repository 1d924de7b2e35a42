/*
 * Holds the interface texts in three languages and makes one of them the active list. The
 * constructor splits a constant table with one row per label into a vector for each language, so a
 * label has the same index in all of them, and SetLanguage copies the chosen vector into active.
 * Labels are known by position alone: inserting or moving a row changes what the indices after it
 * mean. Equal texts in two rows, such as "Close", are still separate labels.
 */
#include "editor/languages.h"

#include <array>

namespace {

// The rows are filled by position, so the order of these fields must match the order of the texts
// in the table. All three have the same type, and swapping two fields would compile and show one
// language in place of another. The pointers refer to string literals, which last for the whole
// program and are not freed.
struct Label {
    const char* english;
    const char* swedish;
    const char* russian;
};

// One row per label, in index order.
constexpr std::array<Label, Languages::kLabelCount> kLabels = {{
    {"Shape", "Form", "Фигура"},
    {"Pos X", "Pos X", "Поз. X"},
    {"Yaw", "Gir", "Рыскание"},
    {"Color", "Färg", "Цвет"},
    {"Roughness", "Grovhet", "Шероховатость"},
    {"Metallic", "Metallisk", "Металличность"},
    {"Delete", "Ta bort", "Удалить"},
    {"Reset", "Återställ", "Сбросить"},
    {"No shape selected", "Ingen form vald", "Фигура не выбрана"},
    {"Camera", "Kamera", "Камера"},
    {"Save", "Spara", "Сохранить"},
    {"Load", "Läs in", "Загрузить"},
    {"Cancel", "Avbryt", "Отмена"},
    {"Switch mode", "Byt läge", "Сменить режим"},
    {"List", "Lista", "Список"},
    {"Set Properties", "Ange egenskaper", "Свойства"},
    {"Instructions", "Instruktioner", "Инструкции"},
    {"Creation menu", "Skapandemeny", "Меню создания"},
    {"Pitch", "Tipp", "Тангаж"},
    {"Roll", "Roll", "Крен"},
    {"FOV", "FOV", "FOV"},
    {"Close", "Stäng", "Закрыть"},
    {"Exit engine", "Avsluta motorn", "Выйти из движка"},
    {"Toggle Creation menu", "Visa/dölj skapandemeny", "Показать/скрыть меню создания"},
    {"Toggle List", "Visa/dölj lista", "Показать/скрыть список"},
    {"Toggle Properties", "Visa/dölj egenskaper", "Показать/скрыть свойства"},
    {"Toggle Camera", "Visa/dölj kamera", "Показать/скрыть камеру"},
    {"Toggle Instructions", "Visa/dölj instruktioner", "Показать/скрыть инструкции"},
    {"Toggle Start", "Visa/dölj start", "Показать/скрыть старт"},
    {"Save name", "Namn att spara", "Имя сохранения"},
    {"Load name", "Namn att läsa in", "Имя загрузки"},
    {"Pos Y", "Pos Y", "Поз. Y"},
    {"Pos Z", "Pos Z", "Поз. Z"},
    {"Scale X", "Skala X", "Масштаб X"},
    {"Scale Y", "Skala Y", "Масштаб Y"},
    {"Scale Z", "Skala Z", "Масштаб Z"},
    {"Language", "Språk", "Язык"},
    {"Emission", "Emission", "Излучение"},
    {"Name", "Namn", "Имя"},
    {"Light Color", "Ljusfärg", "Цвет света"},
    {"Intensity", "Intensitet", "Интенсивность"},
    {"Range", "Räckvidd", "Дальность"},
    {"Light direction", "Ljusriktning", "Направление света"},
    {"Direction X", "Riktning X", "Направление X"},
    {"Direction Y", "Riktning Y", "Направление Y"},
    {"Direction Z", "Riktning Z", "Направление Z"},
    {"Materials", "Material", "Материалы"},
    {"None", "Ingen", "Нет"},
    {"Other faces", "Övriga ytor", "Остальные грани"},
    {"Transforms", "Transformer", "Трансформации"},
    {"Physics", "Fysik", "Физика"},
    {"Mass", "Massa", "Масса"},
    {"Bounce", "Studs", "Упругость"},
    {"Outline", "Kontur", "Контур"},
    {"Outline Color", "Konturfärg", "Цвет контура"},
    {"Transparency", "Transparens", "Прозрачность"},
    {"Outline Size", "Konturstorlek", "Размер контура"},
    {"Special", "Särskilt", "Особое"},
    {"Cube", "Kub", "Куб"},
    {"Sphere", "Sfär", "Сфера"},
    {"Cone", "Kon", "Конус"},
    {"Cylinder", "Cylinder", "Цилиндр"},
    {"Torus", "Torus", "Тор"},
    {"Plane", "Plan", "Плоскость"},
    {"Directional Light", "Riktat ljus", "Направленный свет"},
    {"Point Light", "Punktljus", "Точечный свет"},
    {"Pyramid", "Pyramid", "Пирамида"},
    {"Skybox", "Skybox", "Skybox"},
    {"Zentrik AI", "Zentrik AI", "Zentrik AI"},
    {"What do you want to discover?", "Vad vill du upptäcka?", "Что вы хотите узнать?"},
    {"Send", "Skicka", "Отправить"},
    {"Move", "Flytta", "Перемещение"},
    {"Rotate", "Rotera", "Вращение"},
    {"Scale", "Skala", "Масштаб"},
    {"Local", "Lokal", "Локально"},
    {"World", "Värld", "Мир"},
    {"Snap", "Fäst", "Привязка"},
    {"Move snap", "Fäststeg för flytt", "Шаг перемещения"},
    {"Angle snap", "Fäststeg för vinkel", "Шаг угла"},
    {"Scale snap", "Fäststeg för skala", "Шаг масштаба"},
    {"Light Settings", "Ljusinställningar", "Настройки света"},
    {"Ambient", "Omgivningsljus", "Фоновый свет"},
    {"Shadow Switch", "Skuggor av/på", "Включение теней"},
    {"Shadow map size", "Skuggkartans storlek", "Размер карты теней"},
    {"Physics Settings", "Fysikinställningar", "Настройки физики"},
    {"Code Select", "Välj kod", "Выбор кода"},
    {"Code KXAPI", "KXAPI-kod", "Код KXAPI"},
    {"Code of Rml", "Rml-kod", "Код Rml"},
    {"Rml Font", "Rml-typsnitt", "Шрифт Rml"},
    {"Error", "Fel", "Ошибка"},
    {"Can't connect to Quillory Software servers", "Kan inte ansluta till Quillory Software-servrar",
     "Не удалось подключиться к серверам Quillory Software"},
    {"Refresh", "Uppdatera", "Обновить"},
    {"Exit to menu", "Avsluta till menyn", "Выйти в меню"},
    {"New Level", "Ny nivå", "Новый уровень"},
    {"Build", "Bygg", "Собрать"},
    {"Build is running; editor input remains active.", "Bygg pågår; redigerarens inmatning är aktiv.",
     "Сборка выполняется; редактор продолжает принимать ввод."},
    {"Build error", "Byggfel", "Ошибка сборки"},
    {"Type load name", "Skriv namnet att läsa in", "Введите имя для загрузки"},
    {"Content", "Innehåll", "Содержимое"},
    {"Text Code", "Textkod", "Текстовый код"},
    {"Kovrin Logic Code", "Kovrin Logic-kod", "Код Kovrin Logic"},
    {"Import", "Importera", "Импорт"},
    {"Material", "Material", "Материал"},
    {"Add to scene", "Lägg till i scenen", "Добавить в сцену"},
    {"Edit", "Redigera", "Изменить"},
    {"Create material", "Skapa material", "Создать материал"},
    {"Roughness", "Grovhet", "Шероховатость"},
    {"Metallic", "Metallisk", "Металличность"},
    {"Emission", "Emission", "Излучение"},
    {"Texture", "Textur", "Текстура"},
    {"Choose texture", "Välj textur", "Выбрать текстуру"},
    {"Create", "Skapa", "Создать"},
    {"Enter level name", "Ange nivåns namn", "Введите имя уровня"},
    {"Level name", "Nivånamn", "Имя уровня"},
    {"My level", "Min nivå", "Мой уровень"},
    {"Class name", "Klassnamn", "Имя класса"},
    {"My class", "Min klass", "Мой класс"},
    {"Close", "Stäng", "Закрыть"},
    {"Gizmo", "Gizmo", "Гизмо"},
    {"Type", "Typ", "Тип"},
    {"Level Creator", "Nivåskapare", "Создание уровня"},
    {"Build Message", "Byggmeddelande", "Сообщение сборки"},
    {"Enter class name", "Ange klassnamn", "Введите имя класса"},
    {"Zone", "Zon", "Зона"},
    {"Failed to import model", "Kunde inte importera modellen", "Не удалось импортировать модель"},
    {"Unsaved changes", "Osparade ändringar", "Несохранённые изменения"},
    {"The level has changes that are not saved. Save them before closing?",
     "Nivån har ändringar som inte är sparade. Spara dem innan du stänger?",
     "В уровне есть несохранённые изменения. Сохранить их перед закрытием?"},
    {"Discard", "Släng", "Не сохранять"},
    {"Saved", "Sparat", "Сохранено"},
    {"The level has changes that are not saved. Save them before another level is opened?",
     "Nivån har ändringar som inte är sparade. Spara dem innan en annan nivå öppnas?",
     "В уровне есть несохранённые изменения. Сохранить их перед открытием другого уровня?"},
}};

// A missing row would be left null by the aggregate initialisation above.
constexpr bool AllRowsFilled() {
    // Runs at compile time over the constant table. If kLabelCount were one larger than the number
    // of rows, the last Label would hold three null pointers and the result would be false. A null
    // pointer is the one thing tested, so an empty text would pass.
    for (const Label& label : kLabels)
        if (!label.english || !label.swedish || !label.russian) return false;
    return true;
}
// Protects the constructor, where building a std::string from a null pointer would be undefined. A
// new label needs its row and a larger kLabelCount together: a surplus row does not fit the array,
// and a surplus count stops the build here.
static_assert(AllRowsFilled(), "every label needs all three texts");

// Column returns a reference, so its answer for an unknown language must be an object that
// outlives the call; a temporary vector would leave the caller with a dangling reference.
const std::vector<std::string> kNoColumn;

}  // namespace


// Safe to run for a global object in another file, because the table is constexpr and therefore
// ready before any constructor that runs at start-up.
Languages::Languages() {
    english.reserve(kLabels.size());
    swedish.reserve(kLabels.size());
    russian.reserve(kLabels.size());
    // One pass appends to all three vectors, which is what keeps their indices equal.
    for (const Label& label : kLabels) {
        english.emplace_back(label.english);
        swedish.emplace_back(label.swedish);
        russian.emplace_back(label.russian);
    }
    current = English;
    // active is a copy and not a view of the column, so it has to be set again whenever current
    // changes; SetLanguage does both as well.
    active = english;
}

Languages::~Languages() {
    // Empties the columns in the reverse of the order in which they are filled. clear() destroys
    // the strings but keeps the vectors' capacity, which is released when the members themselves
    // are destroyed.
    russian.clear();
    swedish.clear();
    english.clear();
    active.clear();
}

// The reference points into this object and is valid as long as the object lives; no texts are
// copied here.
const std::vector<std::string>& Languages::Column(int language) const {
    switch (language) {
        case English: return english;
        case Swedish: return swedish;
        case Russian: return russian;
        // An unknown number gives an empty list, so a caller must check the size before indexing
        // it.
        default: return kNoColumn;
    }
}

bool Languages::SetLanguage(int language) {
    // The test assumes that the language numbers run without gaps from English to Russian. A
    // further language needs this upper bound, a case in Column and a column in the table. On
    // refusal, active and current keep their values.
    if (language < English || language > Russian) return false;
    // Replaces the strings in active, so a reference or c_str() pointer taken from it earlier must
    // not be used after a switch. Choosing the current language again copies the same texts and
    // returns true.
    active = Column(language);
    current = language;
    return true;
}
