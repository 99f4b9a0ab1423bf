#pragma once
// The shared look of every screen: palette, interface font, the application style sheet, element
// type names and product texts. Screens read these by name whenever they build or paint; none keeps
// a copy. Colours stay "#RRGGBB" texts and become QColor only where they are painted.
#include <QString>
#include <array>
#include <utility>

namespace orvanta::theme {

inline constexpr char ACCENT[] = "#4F46E5";
inline constexpr char ACCENT_SOFT[] = "#EEF0FF";
inline constexpr char ACCENT_LINE[] = "#C7CBFB";
inline constexpr char TEAL[] = "#0F766E";
inline constexpr char TEAL_SOFT[] = "#E7F5F3";
inline constexpr char INK[] = "#1F2937";
inline constexpr char MUTED[] = "#6B7280";
inline constexpr char FAINT[] = "#9CA3AF";
inline constexpr char LINE[] = "#E4E7EE";
inline constexpr char BG[] = "#F3F5F9";
inline constexpr char PANEL[] = "#FFFFFF";
inline constexpr char CANVAS[] = "#E8EBF1";
inline constexpr char WARN[] = "#D97706";
inline constexpr char WARN_SOFT[] = "#FFF4E0";
inline constexpr char OK[] = "#15803D";
inline constexpr char OK_SOFT[] = "#EAF7EE";
inline constexpr char DANGER[] = "#DC2626";
inline constexpr char NAVY[] = "#1E1B4B";
// Same value as ACCENT_LINE, but the flap of the product mark is its own colour, not a border.
inline constexpr char LAVENDER[] = "#C7CBFB";
inline constexpr char MINT[] = "#7DD9C8";

// Mapped to an installed family with Hebrew glyphs where "Segoe UI" is missing (platform fonts).
inline constexpr char UI_FONT[] = "Segoe UI";

// The application style sheet, applied once to the whole application at start-up.
extern const QString QSS;

// The object names the style sheet gives a look to; screens pass them to setObjectName.
inline constexpr std::array<const char*, 23> OBJECT_NAMES { "Root", "Panel", "Card", "PanelTitle",
    "SectionTitle", "Muted", "Faint", "Hero", "H2", "Brand", "Chip", "TopBar", "BottomBar", "Sep", "Tool",
    "Seg", "SegFirst", "SegLast", "Status", "Primary", "Big", "Link", "Danger" };

// Element type -> Hebrew display name, in the order the add buttons show them.
inline constexpr std::array<std::pair<const char*, const char*>, 5> TYPE_NAMES { {
    { "text", "טקסט" },
    { "barcode", "ברקוד" },
    { "image", "תמונה" },
    { "line", "קו" },
    { "rect", "מסגרת" },
} };

// The display name of an element type; empty for a type outside TYPE_NAMES.
QString type_name(const QString& type);

inline constexpr char APP_NAME[] = "אורבנטה";
inline constexpr char APP_SUB[] = "מבית Tarvel";
inline constexpr char VERSION[] = "1.7";

// The maker's telephone number shown in the welcome page's footer lives in the settings store so a
// reseller can put in their own without a new build.
inline constexpr char SETTINGS_ORGANIZATION[] = "Tarvel Nimbrel";
inline constexpr char SETTINGS_APPLICATION[] = "Mirelune";
inline constexpr char CONTACT_PHONE_KEY[] = "contact_phone";
inline constexpr char CONTACT_PHONE_DEFAULT[] = "03-0000000";
QString contact_phone();

} // namespace orvanta::theme
