/*
 * Builds one in-memory dictionary from ten compiled-in UTF-8 tables of 46 rows each, one per
 * AppLanguage value, and answers text lookups from it. makeDictionary calls makeTable once per
 * language. makeTable decodes that language's interface rows into a QHash and then adds the
 * desktop texts DesktopTexts returns for the same language. dictionary() keeps the result in a
 * function-local static, and nothing modifies it after construction. Both lookup overloads read it
 * with the same fallback order: the requested language first, then English, then the key itself.
 */
#include "Translations.h"

#include "Services/Localization/DesktopTexts.h"

#include <iterator>
#include <span>

namespace {

// Has the same two fields as TranslationEntry but is a separate type, so makeTable walks these
// rows and the desktop rows in two loops. The pointers refer to string literals, which live for
// the whole program, so the arrays can be constexpr and hold no copies.
struct Entry {
    // Dotted key shared by all ten tables. After conversion to QString it is matched exactly, so
    // case and every character count.
    const char* key;
    const char* text; // UTF-8
};

// Row count of every language table, checked at compile time below. Adding a key means adding one
// row to each of the ten arrays and raising this number, or the build stops.
constexpr std::size_t keyCount = 46;

// Every language lists the same keys in the same order, so a missing or extra row shows up as a
// mismatch against English. "…" is the single ellipsis character; "Filter..." has three full stops.
constexpr Entry en[] = {
    { "sidebar.connectedDevices", "Connected Devices" },
    { "sidebar.favorites", "Favorites" },
    { "sidebar.storageVolumes", "Storage Volumes" },
    { "sidebar.quickShortcuts", "Quick Shortcuts" },
    { "sidebar.noDevices", "No Devices" },
    { "sidebar.connectPrompt", "Connect an iOS or Android device via USB" },
    { "sidebar.cameraPhotos", "Camera & Photos" },
    { "sidebar.downloads", "Downloads" },
    { "sidebar.pictures", "Pictures" },
    { "sidebar.music", "Music" },
    { "sidebar.moviesVideos", "Movies & Videos" },
    { "sidebar.documents", "Documents" },
    { "browser.viewMode", "View Mode" },
    { "browser.filter", "Filter..." },
    { "browser.apps", "Apps" },
    { "browser.newFolder", "New Folder" },
    { "browser.newFolderName", "Folder name" },
    { "browser.create", "Create" },
    { "browser.cancel", "Cancel" },
    { "browser.rename", "Rename" },
    { "browser.delete", "Delete" },
    { "browser.download", "Download" },
    { "browser.quickLook", "Quick Look" },
    { "browser.openFolder", "Open Folder" },
    { "browser.addToFavorites", "Add to Favorites" },
    { "browser.removeFromFavorites", "Remove from Favorites" },
    { "browser.deleteConfirm", "Delete selected items?" },
    { "browser.loading", "Loading directory contents…" },
    { "browser.loadingAndroid", "Loading device storage…" },
    { "browser.emptyFolder", "This folder is empty" },
    { "browser.noResults", "No Matching Files" },
    { "browser.connectionFailed", "Connection Failed" },
    { "browser.retry", "Retry" },
    { "browser.folderNotFound", "Folder Not Found" },
    { "browser.folderNotFoundDesc",
        "This folder could not be found on the device. It may have been deleted or moved. Would you like to "
        "remove it from your Favorites?" },
    { "browser.keep", "Keep" },
    { "settings.title", "Settings" },
    { "settings.general", "General" },
    { "settings.language", "Language" },
    { "settings.languageDesc", "Choose your preferred display language. Changes apply immediately." },
    { "settings.sync", "Sync" },
    { "settings.about", "About" },
    { "settings.updates", "Updates" },
    { "settings.checkUpdates", "Check for Updates…" },
    { "settings.autoCheckUpdates", "Automatically check for updates" },
    { "settings.version", "Version" },
};

// Korean rows, tied to AppLanguage::ko only by makeDictionary below. The two pieces of
// browser.folderNotFoundDesc are adjacent literals joined at compile time, so the space between
// the sentences sits at the end of the first piece.
constexpr Entry ko[] = {
    { "sidebar.connectedDevices", "연결된 기기" },
    { "sidebar.favorites", "즐겨찾기" },
    { "sidebar.storageVolumes", "저장 공간" },
    { "sidebar.quickShortcuts", "빠른 바로가기" },
    { "sidebar.noDevices", "기기 없음" },
    { "sidebar.connectPrompt", "USB로 iOS 또는 Android 기기를 연결하세요" },
    { "sidebar.cameraPhotos", "카메라 및 사진" },
    { "sidebar.downloads", "다운로드" },
    { "sidebar.pictures", "그림" },
    { "sidebar.music", "음악" },
    { "sidebar.moviesVideos", "영화 및 동영상" },
    { "sidebar.documents", "문서" },
    { "browser.viewMode", "보기 모드" },
    { "browser.filter", "필터..." },
    { "browser.apps", "앱" },
    { "browser.newFolder", "새 폴더" },
    { "browser.newFolderName", "폴더 이름" },
    { "browser.create", "생성" },
    { "browser.cancel", "취소" },
    { "browser.rename", "이름 변경" },
    { "browser.delete", "삭제" },
    { "browser.download", "다운로드" },
    { "browser.quickLook", "빠른 보기" },
    { "browser.openFolder", "폴더 열기" },
    { "browser.addToFavorites", "즐겨찾기에 추가" },
    { "browser.removeFromFavorites", "즐겨찾기에서 제거" },
    { "browser.deleteConfirm", "선택한 항목을 삭제하시겠습니까?" },
    { "browser.loading", "디렉토리 내용을 불러오는 중…" },
    { "browser.loadingAndroid", "기기 저장 공간을 불러오는 중…" },
    { "browser.emptyFolder", "이 폴더는 비어 있습니다" },
    { "browser.noResults", "일치하는 파일 없음" },
    { "browser.connectionFailed", "연결 실패" },
    { "browser.retry", "다시 시도" },
    { "browser.folderNotFound", "폴더를 찾을 수 없음" },
    { "browser.folderNotFoundDesc",
        "기기에서 이 폴더를 찾을 수 없습니다. 삭제되었거나 이동되었을 수 있습니다. 즐겨찾기에서 "
        "제거하시겠습니까?" },
    { "browser.keep", "유지" },
    { "settings.title", "설정" },
    { "settings.general", "일반" },
    { "settings.language", "언어" },
    { "settings.languageDesc", "인터페이스에 표시할 언어를 선택하세요. 변경 사항은 즉시 반영됩니다." },
    { "settings.sync", "동기화" },
    { "settings.about", "정보" },
    { "settings.updates", "업데이트" },
    { "settings.checkUpdates", "업데이트 확인…" },
    { "settings.autoCheckUpdates", "자동으로 업데이트 확인" },
    { "settings.version", "버전" },
};

// Japanese rows for AppLanguage::ja. The pieces of browser.folderNotFoundDesc join with no space,
// since the first ends in a full-width stop. The question marks here are full-width characters,
// not ASCII ones.
constexpr Entry ja[] = {
    { "sidebar.connectedDevices", "接続されたデバイス" },
    { "sidebar.favorites", "お気に入り" },
    { "sidebar.storageVolumes", "ストレージボリューム" },
    { "sidebar.quickShortcuts", "クイックショートカット" },
    { "sidebar.noDevices", "デバイスなし" },
    { "sidebar.connectPrompt", "USBでiOSまたはAndroidデバイスを接続してください" },
    { "sidebar.cameraPhotos", "カメラと写真" },
    { "sidebar.downloads", "ダウンロード" },
    { "sidebar.pictures", "ピクチャ" },
    { "sidebar.music", "ミュージック" },
    { "sidebar.moviesVideos", "ムービーとビデオ" },
    { "sidebar.documents", "書類" },
    { "browser.viewMode", "表示モード" },
    { "browser.filter", "フィルタ..." },
    { "browser.apps", "アプリ" },
    { "browser.newFolder", "新規フォルダ" },
    { "browser.newFolderName", "フォルダ名" },
    { "browser.create", "作成" },
    { "browser.cancel", "キャンセル" },
    { "browser.rename", "名前を変更" },
    { "browser.delete", "削除" },
    { "browser.download", "ダウンロード" },
    { "browser.quickLook", "クイックルック" },
    { "browser.openFolder", "フォルダを開く" },
    { "browser.addToFavorites", "お気に入りに追加" },
    { "browser.removeFromFavorites", "お気に入りから削除" },
    { "browser.deleteConfirm", "選択した項目を削除しますか？" },
    { "browser.loading", "フォルダの内容を読み込み中…" },
    { "browser.loadingAndroid", "デバイスのストレージを読み込み中…" },
    { "browser.emptyFolder", "このフォルダは空です" },
    { "browser.noResults", "一致するファイルはありません" },
    { "browser.connectionFailed", "接続に失敗しました" },
    { "browser.retry", "再試行" },
    { "browser.folderNotFound", "フォルダが見つかりません" },
    { "browser.folderNotFoundDesc",
        "このフォルダはデバイス上に見つかりませんでした。削除または移動された可能性があります。"
        "お気に入りから削除しますか？" },
    { "browser.keep", "残す" },
    { "settings.title", "設定" },
    { "settings.general", "一般" },
    { "settings.language", "言語" },
    { "settings.languageDesc", "表示言語を選択してください。変更はすぐに適用されます。" },
    { "settings.sync", "同期" },
    { "settings.about", "情報" },
    { "settings.updates", "アップデート" },
    { "settings.checkUpdates", "アップデートを確認…" },
    { "settings.autoCheckUpdates", "自動的にアップデートを確認" },
    { "settings.version", "バージョン" },
};

// Simplified Chinese rows for AppLanguage::zhHans. As in zhHant, browser.folderNotFoundDesc is a
// single literal continued on the next line, so there is no joining space to keep.
constexpr Entry zhHans[] = {
    { "sidebar.connectedDevices", "已连接设备" },
    { "sidebar.favorites", "收藏夹" },
    { "sidebar.storageVolumes", "存储卷" },
    { "sidebar.quickShortcuts", "快捷方式" },
    { "sidebar.noDevices", "没有设备" },
    { "sidebar.connectPrompt", "通过 USB 连接 iOS 或 Android 设备" },
    { "sidebar.cameraPhotos", "相机与照片" },
    { "sidebar.downloads", "下载" },
    { "sidebar.pictures", "图片" },
    { "sidebar.music", "音乐" },
    { "sidebar.moviesVideos", "影片与视频" },
    { "sidebar.documents", "文稿" },
    { "browser.viewMode", "显示模式" },
    { "browser.filter", "过滤..." },
    { "browser.apps", "应用" },
    { "browser.newFolder", "新建文件夹" },
    { "browser.newFolderName", "文件夹名称" },
    { "browser.create", "创建" },
    { "browser.cancel", "取消" },
    { "browser.rename", "重命名" },
    { "browser.delete", "删除" },
    { "browser.download", "下载" },
    { "browser.quickLook", "快速查看" },
    { "browser.openFolder", "打开文件夹" },
    { "browser.addToFavorites", "添加到收藏夹" },
    { "browser.removeFromFavorites", "从收藏夹中移除" },
    { "browser.deleteConfirm", "删除所选项目？" },
    { "browser.loading", "正在载入目录内容…" },
    { "browser.loadingAndroid", "正在载入设备存储…" },
    { "browser.emptyFolder", "此文件夹为空" },
    { "browser.noResults", "没有匹配的文件" },
    { "browser.connectionFailed", "连接失败" },
    { "browser.retry", "重试" },
    { "browser.folderNotFound", "未找到文件夹" },
    { "browser.folderNotFoundDesc",
        "在设备上找不到此文件夹。它可能已被删除或移动。是否要将其从收藏夹中移除？" },
    { "browser.keep", "保留" },
    { "settings.title", "设置" },
    { "settings.general", "通用" },
    { "settings.language", "语言" },
    { "settings.languageDesc", "选择界面显示语言。更改将立即生效。" },
    { "settings.sync", "同步" },
    { "settings.about", "关于" },
    { "settings.updates", "更新" },
    { "settings.checkUpdates", "检查更新…" },
    { "settings.autoCheckUpdates", "自动检查更新" },
    { "settings.version", "版本" },
};

// Traditional Chinese rows for AppLanguage::zhHant. Rows whose text matches the other Chinese
// table, such as browser.cancel, are still listed. A missing row would fail the count check, and
// lookup falls back to English, never to zhHans.
constexpr Entry zhHant[] = {
    { "sidebar.connectedDevices", "已連接裝置" },
    { "sidebar.favorites", "我的最愛" },
    { "sidebar.storageVolumes", "儲存空間" },
    { "sidebar.quickShortcuts", "快速捷徑" },
    { "sidebar.noDevices", "沒有裝置" },
    { "sidebar.connectPrompt", "透過 USB 連接 iOS 或 Android 裝置" },
    { "sidebar.cameraPhotos", "相機與照片" },
    { "sidebar.downloads", "下載" },
    { "sidebar.pictures", "圖片" },
    { "sidebar.music", "音樂" },
    { "sidebar.moviesVideos", "電影與影片" },
    { "sidebar.documents", "文件" },
    { "browser.viewMode", "顯示模式" },
    { "browser.filter", "過濾..." },
    { "browser.apps", "App" },
    { "browser.newFolder", "新增資料夾" },
    { "browser.newFolderName", "資料夾名稱" },
    { "browser.create", "建立" },
    { "browser.cancel", "取消" },
    { "browser.rename", "重新命名" },
    { "browser.delete", "刪除" },
    { "browser.download", "下載" },
    { "browser.quickLook", "快速查看" },
    { "browser.openFolder", "開啟資料夾" },
    { "browser.addToFavorites", "加入我的最愛" },
    { "browser.removeFromFavorites", "從我的最愛中移除" },
    { "browser.deleteConfirm", "要刪除所選項目嗎？" },
    { "browser.loading", "正在載入目錄內容…" },
    { "browser.loadingAndroid", "正在載入裝置儲存空間…" },
    { "browser.emptyFolder", "此資料夾是空的" },
    { "browser.noResults", "沒有符合的檔案" },
    { "browser.connectionFailed", "連線失敗" },
    { "browser.retry", "重試" },
    { "browser.folderNotFound", "找不到資料夾" },
    { "browser.folderNotFoundDesc",
        "在裝置上找不到此資料夾。它可能已被刪除或移動。要將它從我的最愛中移除嗎？" },
    { "browser.keep", "保留" },
    { "settings.title", "設定" },
    { "settings.general", "一般" },
    { "settings.language", "語言" },
    { "settings.languageDesc", "選擇介面顯示語言。變更將立即生效。" },
    { "settings.sync", "同步" },
    { "settings.about", "關於" },
    { "settings.updates", "更新" },
    { "settings.checkUpdates", "檢查更新…" },
    { "settings.autoCheckUpdates", "自動檢查更新" },
    { "settings.version", "版本" },
};

// German rows for AppLanguage::de. Letters such as ä and ß are written straight into the literals.
// makeTable decodes every literal with QString::fromUtf8, so the bytes the compiler stores for
// them must be UTF-8.
constexpr Entry de[] = {
    { "sidebar.connectedDevices", "Verbundene Geräte" },
    { "sidebar.favorites", "Favoriten" },
    { "sidebar.storageVolumes", "Speichervolumes" },
    { "sidebar.quickShortcuts", "Schnellzugriffe" },
    { "sidebar.noDevices", "Keine Geräte" },
    { "sidebar.connectPrompt", "Schließen Sie ein iOS- oder Android-Gerät über USB an" },
    { "sidebar.cameraPhotos", "Kamera & Fotos" },
    { "sidebar.downloads", "Downloads" },
    { "sidebar.pictures", "Bilder" },
    { "sidebar.music", "Musik" },
    { "sidebar.moviesVideos", "Filme & Videos" },
    { "sidebar.documents", "Dokumente" },
    { "browser.viewMode", "Ansichtsmodus" },
    { "browser.filter", "Filtern..." },
    { "browser.apps", "Apps" },
    { "browser.newFolder", "Neuer Ordner" },
    { "browser.newFolderName", "Ordnername" },
    { "browser.create", "Erstellen" },
    { "browser.cancel", "Abbrechen" },
    { "browser.rename", "Umbenennen" },
    { "browser.delete", "Löschen" },
    { "browser.download", "Herunterladen" },
    { "browser.quickLook", "Übersicht" },
    { "browser.openFolder", "Ordner öffnen" },
    { "browser.addToFavorites", "Zu Favoriten hinzufügen" },
    { "browser.removeFromFavorites", "Aus Favoriten entfernen" },
    { "browser.deleteConfirm", "Ausgewählte Objekte löschen?" },
    { "browser.loading", "Verzeichnisinhalt wird geladen…" },
    { "browser.loadingAndroid", "Gerätespeicher wird geladen…" },
    { "browser.emptyFolder", "Dieser Ordner ist leer" },
    { "browser.noResults", "Keine passenden Dateien" },
    { "browser.connectionFailed", "Verbindung fehlgeschlagen" },
    { "browser.retry", "Erneut versuchen" },
    { "browser.folderNotFound", "Ordner nicht gefunden" },
    { "browser.folderNotFoundDesc",
        "Dieser Ordner wurde auf dem Gerät nicht gefunden. Möglicherweise wurde er gelöscht oder verschoben. "
        "Möchten Sie ihn aus Ihren Favoriten entfernen?" },
    { "browser.keep", "Behalten" },
    { "settings.title", "Einstellungen" },
    { "settings.general", "Allgemein" },
    { "settings.language", "Sprache" },
    { "settings.languageDesc", "Wählen Sie die Sprache der Benutzeroberfläche." },
    { "settings.sync", "Synchronisierung" },
    { "settings.about", "Über" },
    { "settings.updates", "Updates" },
    { "settings.checkUpdates", "Nach Updates suchen…" },
    { "settings.autoCheckUpdates", "Automatisch nach Updates suchen" },
    { "settings.version", "Version" },
};

// French rows for AppLanguage::fr. The space before each "?" in browser.deleteConfirm and
// browser.folderNotFoundDesc is part of the stored text and reaches the interface as typed.
constexpr Entry fr[] = {
    { "sidebar.connectedDevices", "Appareils connectés" },
    { "sidebar.favorites", "Favoris" },
    { "sidebar.storageVolumes", "Volumes de stockage" },
    { "sidebar.quickShortcuts", "Raccourcis rapides" },
    { "sidebar.noDevices", "Aucun appareil" },
    { "sidebar.connectPrompt", "Connectez un appareil iOS ou Android via USB" },
    { "sidebar.cameraPhotos", "Appareil photo et photos" },
    { "sidebar.downloads", "Téléchargements" },
    { "sidebar.pictures", "Images" },
    { "sidebar.music", "Musique" },
    { "sidebar.moviesVideos", "Films et vidéos" },
    { "sidebar.documents", "Documents" },
    { "browser.viewMode", "Mode d'affichage" },
    { "browser.filter", "Filtrer..." },
    { "browser.apps", "Apps" },
    { "browser.newFolder", "Nouveau dossier" },
    { "browser.newFolderName", "Nom du dossier" },
    { "browser.create", "Créer" },
    { "browser.cancel", "Annuler" },
    { "browser.rename", "Renommer" },
    { "browser.delete", "Supprimer" },
    { "browser.download", "Télécharger" },
    { "browser.quickLook", "Coup d'œil" },
    { "browser.openFolder", "Ouvrir le dossier" },
    { "browser.addToFavorites", "Ajouter aux favoris" },
    { "browser.removeFromFavorites", "Retirer des favoris" },
    { "browser.deleteConfirm", "Supprimer les éléments sélectionnés ?" },
    { "browser.loading", "Chargement du contenu du répertoire…" },
    { "browser.loadingAndroid", "Chargement du stockage de l'appareil…" },
    { "browser.emptyFolder", "Ce dossier est vide" },
    { "browser.noResults", "Aucun fichier correspondant" },
    { "browser.connectionFailed", "Échec de la connexion" },
    { "browser.retry", "Réessayer" },
    { "browser.folderNotFound", "Dossier introuvable" },
    { "browser.folderNotFoundDesc",
        "Ce dossier est introuvable sur l'appareil. Il a peut-être été supprimé ou déplacé. Voulez-vous le "
        "retirer de vos favoris ?" },
    { "browser.keep", "Conserver" },
    { "settings.title", "Réglages" },
    { "settings.general", "Général" },
    { "settings.language", "Langue" },
    { "settings.languageDesc", "Choisissez la langue d'affichage de l'interface." },
    { "settings.sync", "Synchronisation" },
    { "settings.about", "À propos" },
    { "settings.updates", "Mises à jour" },
    { "settings.checkUpdates", "Rechercher des mises à jour…" },
    { "settings.autoCheckUpdates", "Rechercher automatiquement les mises à jour" },
    { "settings.version", "Version" },
};

// Spanish rows for AppLanguage::es. The opening "¿" is its own character at the start of
// browser.deleteConfirm and of the second piece of browser.folderNotFoundDesc. That text's first
// piece ends in the joining space.
constexpr Entry es[] = {
    { "sidebar.connectedDevices", "Dispositivos conectados" },
    { "sidebar.favorites", "Favoritos" },
    { "sidebar.storageVolumes", "Volúmenes de almacenamiento" },
    { "sidebar.quickShortcuts", "Accesos rápidos" },
    { "sidebar.noDevices", "No hay dispositivos" },
    { "sidebar.connectPrompt", "Conecta un dispositivo iOS o Android por USB" },
    { "sidebar.cameraPhotos", "Cámara y fotos" },
    { "sidebar.downloads", "Descargas" },
    { "sidebar.pictures", "Imágenes" },
    { "sidebar.music", "Música" },
    { "sidebar.moviesVideos", "Películas y vídeos" },
    { "sidebar.documents", "Documentos" },
    { "browser.viewMode", "Modo de visualización" },
    { "browser.filter", "Filtrar..." },
    { "browser.apps", "Apps" },
    { "browser.newFolder", "Nueva carpeta" },
    { "browser.newFolderName", "Nombre de la carpeta" },
    { "browser.create", "Crear" },
    { "browser.cancel", "Cancelar" },
    { "browser.rename", "Renombrar" },
    { "browser.delete", "Eliminar" },
    { "browser.download", "Descargar" },
    { "browser.quickLook", "Vista rápida" },
    { "browser.openFolder", "Abrir carpeta" },
    { "browser.addToFavorites", "Añadir a favoritos" },
    { "browser.removeFromFavorites", "Quitar de favoritos" },
    { "browser.deleteConfirm", "¿Eliminar los elementos seleccionados?" },
    { "browser.loading", "Cargando el contenido del directorio…" },
    { "browser.loadingAndroid", "Cargando el almacenamiento del dispositivo…" },
    { "browser.emptyFolder", "Esta carpeta está vacía" },
    { "browser.noResults", "No hay archivos coincidentes" },
    { "browser.connectionFailed", "Error de conexión" },
    { "browser.retry", "Reintentar" },
    { "browser.folderNotFound", "Carpeta no encontrada" },
    { "browser.folderNotFoundDesc",
        "No se ha encontrado esta carpeta en el dispositivo. Es posible que se haya eliminado o movido. "
        "¿Quieres quitarla de tus favoritos?" },
    { "browser.keep", "Conservar" },
    { "settings.title", "Ajustes" },
    { "settings.general", "General" },
    { "settings.language", "Idioma" },
    { "settings.languageDesc", "Elige el idioma de visualización de la interfaz." },
    { "settings.sync", "Sincronización" },
    { "settings.about", "Acerca de" },
    { "settings.updates", "Actualizaciones" },
    { "settings.checkUpdates", "Buscar actualizaciones…" },
    { "settings.autoCheckUpdates", "Buscar actualizaciones automáticamente" },
    { "settings.version", "Versión" },
};

// Brazilian Portuguese rows for AppLanguage::ptBR. Here browser.folderNotFoundDesc is three
// adjacent literals joined into one string. Each of the first two ends in the space that separates
// it from the next, so dropping one would run two words together.
constexpr Entry ptBR[] = {
    { "sidebar.connectedDevices", "Dispositivos conectados" },
    { "sidebar.favorites", "Favoritos" },
    { "sidebar.storageVolumes", "Volumes de armazenamento" },
    { "sidebar.quickShortcuts", "Atalhos rápidos" },
    { "sidebar.noDevices", "Nenhum dispositivo" },
    { "sidebar.connectPrompt", "Conecte um dispositivo iOS ou Android via USB" },
    { "sidebar.cameraPhotos", "Câmera e fotos" },
    { "sidebar.downloads", "Downloads" },
    { "sidebar.pictures", "Imagens" },
    { "sidebar.music", "Músicas" },
    { "sidebar.moviesVideos", "Filmes e vídeos" },
    { "sidebar.documents", "Documentos" },
    { "browser.viewMode", "Modo de visualização" },
    { "browser.filter", "Filtrar..." },
    { "browser.apps", "Apps" },
    { "browser.newFolder", "Nova pasta" },
    { "browser.newFolderName", "Nome da pasta" },
    { "browser.create", "Criar" },
    { "browser.cancel", "Cancelar" },
    { "browser.rename", "Renomear" },
    { "browser.delete", "Excluir" },
    { "browser.download", "Baixar" },
    { "browser.quickLook", "Visualização rápida" },
    { "browser.openFolder", "Abrir pasta" },
    { "browser.addToFavorites", "Adicionar aos favoritos" },
    { "browser.removeFromFavorites", "Remover dos favoritos" },
    { "browser.deleteConfirm", "Excluir os itens selecionados?" },
    { "browser.loading", "Carregando conteúdo do diretório…" },
    { "browser.loadingAndroid", "Carregando armazenamento do dispositivo…" },
    { "browser.emptyFolder", "Esta pasta está vazia" },
    { "browser.noResults", "Nenhum arquivo correspondente" },
    { "browser.connectionFailed", "Falha na conexão" },
    { "browser.retry", "Tentar novamente" },
    { "browser.folderNotFound", "Pasta não encontrada" },
    { "browser.folderNotFoundDesc",
        "Esta pasta não foi encontrada no dispositivo. Ela pode ter sido excluída ou movida. Deseja "
        "removê-la "
        "dos seus favoritos?" },
    { "browser.keep", "Manter" },
    { "settings.title", "Configurações" },
    { "settings.general", "Geral" },
    { "settings.language", "Idioma" },
    { "settings.languageDesc", "Escolha o idioma de exibição da interface." },
    { "settings.sync", "Sincronização" },
    { "settings.about", "Sobre" },
    { "settings.updates", "Atualizações" },
    { "settings.checkUpdates", "Verificar atualizações…" },
    { "settings.autoCheckUpdates", "Verificar atualizações automaticamente" },
    { "settings.version", "Versão" },
};

// Italian rows for AppLanguage::it. Each language becomes its own entry in the dictionary, so the
// order in which makeDictionary inserts the tables has no effect on lookup.
constexpr Entry it[] = {
    { "sidebar.connectedDevices", "Dispositivi connessi" },
    { "sidebar.favorites", "Preferiti" },
    { "sidebar.storageVolumes", "Volumi di archiviazione" },
    { "sidebar.quickShortcuts", "Scorciatoie rapide" },
    { "sidebar.noDevices", "Nessun dispositivo" },
    { "sidebar.connectPrompt", "Collega un dispositivo iOS o Android tramite USB" },
    { "sidebar.cameraPhotos", "Fotocamera e foto" },
    { "sidebar.downloads", "Download" },
    { "sidebar.pictures", "Immagini" },
    { "sidebar.music", "Musica" },
    { "sidebar.moviesVideos", "Film e video" },
    { "sidebar.documents", "Documenti" },
    { "browser.viewMode", "Modalità di visualizzazione" },
    { "browser.filter", "Filtra..." },
    { "browser.apps", "App" },
    { "browser.newFolder", "Nuova cartella" },
    { "browser.newFolderName", "Nome della cartella" },
    { "browser.create", "Crea" },
    { "browser.cancel", "Annulla" },
    { "browser.rename", "Rinomina" },
    { "browser.delete", "Elimina" },
    { "browser.download", "Scarica" },
    { "browser.quickLook", "Visualizzazione rapida" },
    { "browser.openFolder", "Apri cartella" },
    { "browser.addToFavorites", "Aggiungi ai preferiti" },
    { "browser.removeFromFavorites", "Rimuovi dai preferiti" },
    { "browser.deleteConfirm", "Eliminare gli elementi selezionati?" },
    { "browser.loading", "Caricamento dei contenuti della cartella…" },
    { "browser.loadingAndroid", "Caricamento della memoria del dispositivo…" },
    { "browser.emptyFolder", "Questa cartella è vuota" },
    { "browser.noResults", "Nessun file corrispondente" },
    { "browser.connectionFailed", "Connessione non riuscita" },
    { "browser.retry", "Riprova" },
    { "browser.folderNotFound", "Cartella non trovata" },
    { "browser.folderNotFoundDesc",
        "Impossibile trovare questa cartella sul dispositivo. Potrebbe essere stata eliminata o spostata. "
        "Vuoi rimuoverla dai preferiti?" },
    { "browser.keep", "Mantieni" },
    { "settings.title", "Impostazioni" },
    { "settings.general", "Generali" },
    { "settings.language", "Lingua" },
    { "settings.languageDesc", "Scegli la lingua di visualizzazione dell'interfaccia." },
    { "settings.sync", "Sincronizzazione" },
    { "settings.about", "Informazioni" },
    { "settings.updates", "Aggiornamenti" },
    { "settings.checkUpdates", "Controlla aggiornamenti…" },
    { "settings.autoCheckUpdates", "Controlla automaticamente gli aggiornamenti" },
    { "settings.version", "Versione" },
};

// Compares only row counts with keyCount, for all ten arrays. Keys are not compared: a misspelt
// key in one table still compiles, is absent from that language's table, and lookup then returns
// the English text for it. Row order inside an array does not matter once it is hashed.
static_assert(std::size(en) == keyCount && std::size(ko) == keyCount && std::size(ja) == keyCount
    && std::size(zhHans) == keyCount && std::size(zhHant) == keyCount && std::size(de) == keyCount
    && std::size(fr) == keyCount && std::size(es) == keyCount && std::size(ptBR) == keyCount
    && std::size(it) == keyCount);

// The language's rows of the interface table, then the desktop application's own texts.
Translations::Table makeTable(AppLanguage language, std::span<const Entry> entries)
{
    // Fetched first so that reserve below can count both sets of rows for this language.
    const std::span<const TranslationEntry> desktop = DesktopTexts::entries(language);
    Translations::Table table;
    // Reserves room for both sets at once, for example 46 interface rows plus the desktop count,
    // so the inserts below do not grow the hash step by step. Duplicate keys just leave the table
    // smaller than reserved.
    table.reserve(qsizetype(entries.size() + desktop.size()));
    // Each key and text is decoded from UTF-8 into a new QString. QHash::insert replaces the value
    // of a key already present, so a key repeated within one array keeps its last row.
    for (const Entry& entry : entries)
        table.insert(QString::fromUtf8(entry.key), QString::fromUtf8(entry.text));
    // Inserted after the interface rows, so a desktop row whose key matches an interface key
    // overrides it in this language's table.
    for (const TranslationEntry& entry : desktop)
        table.insert(QString::fromUtf8(entry.key), QString::fromUtf8(entry.text));
    // The table holds QStrings decoded from the literals, so it does not depend on the Entry
    // arrays once built.
    return table;
}

// Builds one table for each language listed below and none for any other AppLanguage value; lookup
// sends those other values straight to English. It runs only from dictionary(), so only once.
Translations::Dictionary makeDictionary()
{
    Translations::Dictionary dictionary;
    // English must be present. lookup uses it as the fallback for every language, so a key missing
    // from the English table comes back as the raw key.
    dictionary.insert(AppLanguage::en, makeTable(AppLanguage::en, en));
    // Each language must be passed its own array, and nothing checks the pairing. Swapping two
    // arguments on one of these lines would show one language's texts under the other's
    // AppLanguage value.
    dictionary.insert(AppLanguage::ko, makeTable(AppLanguage::ko, ko));
    dictionary.insert(AppLanguage::ja, makeTable(AppLanguage::ja, ja));
    dictionary.insert(AppLanguage::zhHans, makeTable(AppLanguage::zhHans, zhHans));
    dictionary.insert(AppLanguage::zhHant, makeTable(AppLanguage::zhHant, zhHant));
    dictionary.insert(AppLanguage::de, makeTable(AppLanguage::de, de));
    dictionary.insert(AppLanguage::fr, makeTable(AppLanguage::fr, fr));
    dictionary.insert(AppLanguage::es, makeTable(AppLanguage::es, es));
    dictionary.insert(AppLanguage::ptBR, makeTable(AppLanguage::ptBR, ptBR));
    dictionary.insert(AppLanguage::it, makeTable(AppLanguage::it, it));
    // Becomes the value of the function-local static in dictionary(); no other code path stores
    // it.
    return dictionary;
}

} // namespace

// Returns the same object on every call. It is const and never modified after construction, so
// references to it stay valid for the rest of the program.
const Translations::Dictionary& Translations::dictionary()
{
    // A function-local static is built exactly once even when several threads ask first.
    static const Dictionary built = makeDictionary();
    // Hands out a reference, not a copy. A caller that copies a Table from it shares the data
    // implicitly, as Qt containers do, until it modifies that copy.
    return built;
}

// Convenience form over the shared dictionary. The first call anywhere builds it, decoding every
// row of every table, so that call costs more than later ones.
QString Translations::lookup(AppLanguage language, const QString& key)
{
    return lookup(dictionary(), language, key);
}

// Takes the dictionary as a parameter, so the same fallback order applies to any dictionary a
// caller supplies. Examples: (ko, "browser.keep") gives the Korean row; (AppLanguage::system,
// "browser.keep") finds no table and gives "Keep"; (de, "no.such.key") gives "no.such.key".
QString Translations::lookup(const Dictionary& dictionary, AppLanguage language, const QString& key)
{
    // constFind yields an iterator into the stored table, so no copy of the Table is made here.
    if (const auto table = dictionary.constFind(language); table != dictionary.cend()) {
        // A hit in the requested language returns at once; English is consulted only when this
        // misses.
        if (const auto text = table->constFind(key); text != table->cend())
            return *text;
    }
    // Fallback for a language with no table, or a key with no row in its table. When language is
    // already en, this repeats the same miss at the cost of one more hash lookup.
    if (const auto english = dictionary.constFind(AppLanguage::en); english != dictionary.cend()) {
        if (const auto text = english->constFind(key); text != english->cend())
            return *text;
    }
    // Last resort: the dotted key itself, so a missing text shows up in the interface as its key
    // rather than as an empty label.
    return key;
}
