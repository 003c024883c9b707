/*
 * Holds the desktop texts as one constant table of key and text rows per translated language, and
 * returns the table that matches an AppLanguage. Each table is a constexpr array with static
 * storage, so the span returned by entries stays valid for the whole run. The ten tables are
 * written in the same key order, and a compile-time check makes their lengths agree.
 * AppLanguage::system has no table of its own and yields an empty span.
 */
#include "DesktopTexts.h"

namespace {

// "…" is the single ellipsis character; quotation marks follow each language's custom.
constexpr TranslationEntry en[] = {
    { "window.fileMenu", "&File" },
    { "window.newWindow", "New Window" },
    { "window.settings", "Settings…" },
    { "browser.uploadFiles", "Upload Files…" },
    { "browser.uploadFolder", "Upload Folder…" },
    { "browser.renameMessage", "Enter a new name for \"%1\"." },
    { "browser.nameEmpty", "A name cannot be empty" },
    { "browser.nameReserved", "\"%1\" cannot be used as a name" },
    { "browser.nameHasSlash", "A name cannot contain \"/\": %1" },
    { "browser.nameHasNull", "A name cannot contain a null character" },
    { "browser.nameTaken", "An item named \"%1\" already exists" },
    { "browser.itemNoLongerShown", "The item is no longer shown" },
    { "browser.folderNoLongerShown", "The folder \"%1\" was not made: %2 is no longer shown" },
    { "browser.previewPartial", "Only the beginning of the file is shown (%1 in all)." },
    { "browser.previewModified", "Modified %1" },
    { "sidebar.uploadFailed", "Upload Failed" },
    { "sidebar.uploadFailedMessage", "The files could not be uploaded to “%1”: %2" },
};

// Korean puts the menu mnemonic after the word as "(&F)", because the word itself has no F to
// mark. The placeholder numbers stay those of the English rows even where the sentence moves them,
// as in folderNoLongerShown, where %2 comes after the folder clause.
constexpr TranslationEntry ko[] = {
    { "window.fileMenu", "파일(&F)" },
    { "window.newWindow", "새 윈도우" },
    { "window.settings", "설정…" },
    { "browser.uploadFiles", "파일 업로드…" },
    { "browser.uploadFolder", "폴더 업로드…" },
    { "browser.renameMessage", "\"%1\"의 새 이름을 입력하세요." },
    { "browser.nameEmpty", "이름은 비워 둘 수 없습니다" },
    { "browser.nameReserved", "\"%1\"은(는) 이름으로 사용할 수 없습니다" },
    { "browser.nameHasSlash", "이름에 \"/\"를 포함할 수 없습니다: %1" },
    { "browser.nameHasNull", "이름에 널 문자를 포함할 수 없습니다" },
    { "browser.nameTaken", "\"%1\" 이름의 항목이 이미 있습니다" },
    { "browser.itemNoLongerShown", "항목이 더 이상 표시되지 않습니다" },
    { "browser.folderNoLongerShown", "\"%1\" 폴더를 만들지 않았습니다: %2이(가) 더 이상 표시되지 않습니다" },
    { "browser.previewPartial", "파일의 앞부분만 표시됩니다(전체 %1)." },
    { "browser.previewModified", "수정일 %1" },
    { "sidebar.uploadFailed", "업로드 실패" },
    { "sidebar.uploadFailedMessage", "“%1”에 파일을 업로드할 수 없습니다: %2" },
};

// Japanese quotes names in corner brackets 「」, also around "/". Its mnemonic uses the same
// trailing "(&F)" form as Korean, and previewPartial uses full-width parentheses around the size.
constexpr TranslationEntry ja[] = {
    { "window.fileMenu", "ファイル(&F)" },
    { "window.newWindow", "新規ウインドウ" },
    { "window.settings", "設定…" },
    { "browser.uploadFiles", "ファイルをアップロード…" },
    { "browser.uploadFolder", "フォルダをアップロード…" },
    { "browser.renameMessage", "「%1」の新しい名前を入力してください。" },
    { "browser.nameEmpty", "名前を空にすることはできません" },
    { "browser.nameReserved", "「%1」は名前として使用できません" },
    { "browser.nameHasSlash", "名前に「/」を含めることはできません: %1" },
    { "browser.nameHasNull", "名前にヌル文字を含めることはできません" },
    { "browser.nameTaken", "「%1」という名前の項目はすでに存在します" },
    { "browser.itemNoLongerShown", "項目はもう表示されていません" },
    { "browser.folderNoLongerShown", "フォルダ「%1」は作成されませんでした: %2 はもう表示されていません" },
    { "browser.previewPartial", "ファイルの先頭部分のみ表示しています（全体 %1）。" },
    { "browser.previewModified", "変更日 %1" },
    { "sidebar.uploadFailed", "アップロードに失敗しました" },
    { "sidebar.uploadFailedMessage", "「%1」にファイルをアップロードできませんでした: %2" },
};

// Simplified Chinese uses curly double quotes and the full-width colon "：" before %1 or %2, where
// the Western tables have an ASCII colon followed by a space.
constexpr TranslationEntry zhHans[] = {
    { "window.fileMenu", "文件(&F)" },
    { "window.newWindow", "新建窗口" },
    { "window.settings", "设置…" },
    { "browser.uploadFiles", "上传文件…" },
    { "browser.uploadFolder", "上传文件夹…" },
    { "browser.renameMessage", "请输入“%1”的新名称。" },
    { "browser.nameEmpty", "名称不能为空" },
    { "browser.nameReserved", "“%1”不能用作名称" },
    { "browser.nameHasSlash", "名称不能包含“/”：%1" },
    { "browser.nameHasNull", "名称不能包含空字符" },
    { "browser.nameTaken", "已存在名为“%1”的项目" },
    { "browser.itemNoLongerShown", "该项目已不再显示" },
    { "browser.folderNoLongerShown", "未创建文件夹“%1”：%2 已不再显示" },
    { "browser.previewPartial", "仅显示文件的开头部分（共 %1）。" },
    { "browser.previewModified", "修改时间 %1" },
    { "sidebar.uploadFailed", "上传失败" },
    { "sidebar.uploadFailedMessage", "无法将文件上传到“%1”：%2" },
};

// Traditional Chinese switches to corner brackets 「」 like Japanese but keeps the full-width colon
// of the Simplified table. The mnemonic is again the trailing "(&F)".
constexpr TranslationEntry zhHant[] = {
    { "window.fileMenu", "檔案(&F)" },
    { "window.newWindow", "新增視窗" },
    { "window.settings", "設定…" },
    { "browser.uploadFiles", "上傳檔案…" },
    { "browser.uploadFolder", "上傳資料夾…" },
    { "browser.renameMessage", "請輸入「%1」的新名稱。" },
    { "browser.nameEmpty", "名稱不能為空" },
    { "browser.nameReserved", "「%1」不能用作名稱" },
    { "browser.nameHasSlash", "名稱不能包含「/」：%1" },
    { "browser.nameHasNull", "名稱不能包含空字元" },
    { "browser.nameTaken", "已存在名為「%1」的項目" },
    { "browser.itemNoLongerShown", "該項目已不再顯示" },
    { "browser.folderNoLongerShown", "未建立資料夾「%1」：%2 已不再顯示" },
    { "browser.previewPartial", "僅顯示檔案的開頭部分（共 %1）。" },
    { "browser.previewModified", "修改時間 %1" },
    { "sidebar.uploadFailed", "上傳失敗" },
    { "sidebar.uploadFailedMessage", "無法將檔案上傳到「%1」：%2" },
};

// German opens quotes low and closes them high („…“), and its mnemonic is &D, so the menu's access
// key differs from the English F.
constexpr TranslationEntry de[] = {
    { "window.fileMenu", "&Datei" },
    { "window.newWindow", "Neues Fenster" },
    { "window.settings", "Einstellungen…" },
    { "browser.uploadFiles", "Dateien hochladen…" },
    { "browser.uploadFolder", "Ordner hochladen…" },
    { "browser.renameMessage", "Geben Sie einen neuen Namen für „%1“ ein." },
    { "browser.nameEmpty", "Ein Name darf nicht leer sein" },
    { "browser.nameReserved", "„%1“ kann nicht als Name verwendet werden" },
    { "browser.nameHasSlash", "Ein Name darf kein „/“ enthalten: %1" },
    { "browser.nameHasNull", "Ein Name darf kein Nullzeichen enthalten" },
    { "browser.nameTaken", "Ein Objekt namens „%1“ ist bereits vorhanden" },
    { "browser.itemNoLongerShown", "Das Objekt wird nicht mehr angezeigt" },
    { "browser.folderNoLongerShown", "Der Ordner „%1“ wurde nicht erstellt: %2 wird nicht mehr angezeigt" },
    { "browser.previewPartial", "Nur der Anfang der Datei wird angezeigt (insgesamt %1)." },
    { "browser.previewModified", "Geändert %1" },
    { "sidebar.uploadFailed", "Hochladen fehlgeschlagen" },
    { "sidebar.uploadFailedMessage", "Die Dateien konnten nicht nach „%1“ hochgeladen werden: %2" },
};

// French uses guillemets with a space inside each mark and a space before every colon, as in "« %1
// » : %2". Its mnemonic is on the F of Fichier.
constexpr TranslationEntry fr[] = {
    { "window.fileMenu", "&Fichier" },
    { "window.newWindow", "Nouvelle fenêtre" },
    { "window.settings", "Réglages…" },
    { "browser.uploadFiles", "Téléverser des fichiers…" },
    { "browser.uploadFolder", "Téléverser un dossier…" },
    { "browser.renameMessage", "Saisissez un nouveau nom pour « %1 »." },
    { "browser.nameEmpty", "Un nom ne peut pas être vide" },
    { "browser.nameReserved", "« %1 » ne peut pas servir de nom" },
    { "browser.nameHasSlash", "Un nom ne peut pas contenir « / » : %1" },
    { "browser.nameHasNull", "Un nom ne peut pas contenir de caractère nul" },
    { "browser.nameTaken", "Un élément nommé « %1 » existe déjà" },
    { "browser.itemNoLongerShown", "L'élément n'est plus affiché" },
    { "browser.folderNoLongerShown", "Le dossier « %1 » n'a pas été créé : %2 n'est plus affiché" },
    { "browser.previewPartial", "Seul le début du fichier est affiché (%1 au total)." },
    { "browser.previewModified", "Modifié le %1" },
    { "sidebar.uploadFailed", "Échec du téléversement" },
    { "sidebar.uploadFailedMessage", "Impossible de téléverser les fichiers vers « %1 » : %2" },
};

// Spanish uses guillemets with no inner spaces, «%1». Its mnemonic &A falls on Archivo.
constexpr TranslationEntry es[] = {
    { "window.fileMenu", "&Archivo" },
    { "window.newWindow", "Nueva ventana" },
    { "window.settings", "Ajustes…" },
    { "browser.uploadFiles", "Subir archivos…" },
    { "browser.uploadFolder", "Subir carpeta…" },
    { "browser.renameMessage", "Introduce un nuevo nombre para «%1»." },
    { "browser.nameEmpty", "Un nombre no puede estar vacío" },
    { "browser.nameReserved", "«%1» no se puede usar como nombre" },
    { "browser.nameHasSlash", "Un nombre no puede contener «/»: %1" },
    { "browser.nameHasNull", "Un nombre no puede contener un carácter nulo" },
    { "browser.nameTaken", "Ya existe un elemento llamado «%1»" },
    { "browser.itemNoLongerShown", "El elemento ya no se muestra" },
    { "browser.folderNoLongerShown", "No se creó la carpeta «%1»: %2 ya no se muestra" },
    { "browser.previewPartial", "Solo se muestra el principio del archivo (%1 en total)." },
    { "browser.previewModified", "Modificado %1" },
    { "sidebar.uploadFailed", "Error al subir" },
    { "sidebar.uploadFailedMessage", "No se pudieron subir los archivos a «%1»: %2" },
};

// Brazilian Portuguese uses curly double quotes and the mnemonic &A. This one table also serves
// every "pt" preferred language, since the language manager maps any "pt" prefix to it.
constexpr TranslationEntry ptBR[] = {
    { "window.fileMenu", "&Arquivo" },
    { "window.newWindow", "Nova janela" },
    { "window.settings", "Configurações…" },
    { "browser.uploadFiles", "Enviar arquivos…" },
    { "browser.uploadFolder", "Enviar pasta…" },
    { "browser.renameMessage", "Digite um novo nome para “%1”." },
    { "browser.nameEmpty", "Um nome não pode ficar vazio" },
    { "browser.nameReserved", "“%1” não pode ser usado como nome" },
    { "browser.nameHasSlash", "Um nome não pode conter “/”: %1" },
    { "browser.nameHasNull", "Um nome não pode conter um caractere nulo" },
    { "browser.nameTaken", "Já existe um item chamado “%1”" },
    { "browser.itemNoLongerShown", "O item não é mais exibido" },
    { "browser.folderNoLongerShown", "A pasta “%1” não foi criada: %2 não é mais exibida" },
    { "browser.previewPartial", "Somente o início do arquivo é exibido (%1 no total)." },
    { "browser.previewModified", "Modificado em %1" },
    { "sidebar.uploadFailed", "Falha no envio" },
    { "sidebar.uploadFailedMessage", "Não foi possível enviar os arquivos para “%1”: %2" },
};

// Italian keeps the English menu text "&File" unchanged; its other rows use curly double quotes
// like the Brazilian table.
constexpr TranslationEntry it[] = {
    { "window.fileMenu", "&File" },
    { "window.newWindow", "Nuova finestra" },
    { "window.settings", "Impostazioni…" },
    { "browser.uploadFiles", "Carica file…" },
    { "browser.uploadFolder", "Carica cartella…" },
    { "browser.renameMessage", "Inserisci un nuovo nome per “%1”." },
    { "browser.nameEmpty", "Un nome non può essere vuoto" },
    { "browser.nameReserved", "“%1” non può essere usato come nome" },
    { "browser.nameHasSlash", "Un nome non può contenere “/”: %1" },
    { "browser.nameHasNull", "Un nome non può contenere un carattere nullo" },
    { "browser.nameTaken", "Esiste già un elemento denominato “%1”" },
    { "browser.itemNoLongerShown", "L'elemento non è più visualizzato" },
    { "browser.folderNoLongerShown", "La cartella “%1” non è stata creata: %2 non è più visualizzata" },
    { "browser.previewPartial", "Viene mostrato solo l'inizio del file (%1 in totale)." },
    { "browser.previewModified", "Modificato %1" },
    { "sidebar.uploadFailed", "Caricamento non riuscito" },
    { "sidebar.uploadFailedMessage", "Impossibile caricare i file in “%1”: %2" },
};

// A table with a row added or dropped fails to compile here. Keys are matched by position, so a
// new key must be added at the same place in all ten tables.
static_assert(std::size(en) == std::size(ko) && std::size(en) == std::size(ja)
    && std::size(en) == std::size(zhHans) && std::size(en) == std::size(zhHant)
    && std::size(en) == std::size(de) && std::size(en) == std::size(fr) && std::size(en) == std::size(es)
    && std::size(en) == std::size(ptBR) && std::size(en) == std::size(it));

} // namespace

// Returns the table for one language, with no fallback: English as the last resort is the lookup's
// business.
std::span<const TranslationEntry> DesktopTexts::entries(AppLanguage language)
{
    switch (language) {
    case AppLanguage::en:
        // The array converts to a span covering all of its rows.
        return en;
    case AppLanguage::ko:
        return ko;
    case AppLanguage::ja:
        return ja;
    case AppLanguage::zhHans:
        return zhHans;
    case AppLanguage::zhHant:
        return zhHant;
    case AppLanguage::de:
        return de;
    case AppLanguage::fr:
        return fr;
    case AppLanguage::es:
        return es;
    case AppLanguage::ptBR:
        return ptBR;
    case AppLanguage::it:
        return it;
    // system has no table; it breaks out of the switch, as does any value the switch does not
    // list, and falls through to the empty span below.
    case AppLanguage::system:
        break;
    }
    return {};
}
