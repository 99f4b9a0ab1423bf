#!/usr/bin/env python3
"""Writes the shop-shaped tables of bench/side_by_side.sh into a folder:
shop_utf8.csv and shop_cp1255.csv (176,001 rows x 20 columns, about 50 MB in UTF-8: Hebrew and
Latin text, quoted fields with commas and doubled quotes, shekel signs, dates), and
price_1000.csv (1,000 products with valid EAN-13 codes for the price-roll job).
The rows follow a fixed pseudo-random sequence, so every run writes the same bytes."""
import csv
import os
import random
import sys

ROWS = 176_000

NOUNS = ["גבינה צהובה", "חומוס ביתי", "לחם מחמצת", "שמן זית", "קפה טחון", "טחינה גולמית",
         "ממרח שוקולד", "יוגורט", "חלב 3%", "עוגיות חמאה", "אורז בסמטי", "פסטה", "רסק עגבניות",
         "דבש", "קוטג' 5%", "נקניק", "שניצל תירס", "קמח לבן", "סוכר חום", "תה ירוק"]
LATIN = ["Yellow cheese", "Home hummus", "Sourdough bread", "Olive oil", "Ground coffee",
         "Raw tahini", "Chocolate spread", "Yogurt", "Milk 3%", "Butter cookies", "Basmati rice",
         "Pasta", "Tomato paste", "Honey", "Cottage 5%", "Salami", "Corn schnitzel", "White flour",
         "Brown sugar", "Green tea"]
SIZES = ["100 גרם", "200 גרם", "250 גרם", "500 גרם", "750 מ\"ל", "1 ק\"ג", "1 ליטר"]
UNITS = ["יחידה", "ק\"ג", "100 גרם", "ליטר"]
DEPARTMENTS = ["מעדנייה", "מאפייה", "חלב וביצים", "יבשים", "משקאות", "קפואים", "פירות וירקות",
               "ניקיון", "בשר ועוף", "דגים", "תבלינים", "ממתקים"]
SUPPLIERS = ["תנובה, בע\"מ", "שטראוס גרופ", "אסם - נסטלה", "Barilla S.p.A.", "יטבתה", "עלית",
             "פרי הגליל", "Lavazza, Torino", "מאפיית אנג'ל", "זוגלובק"]
COUNTRIES = ["ישראל", "איטליה", "Spain", "ישראל", "ישראל", "Greece", "טורקיה"]
STORAGE = ["יש לשמור בקירור", "לשמור במקום יבש וקריר", "לשמור בהקפאה -18°", ""]
INGREDIENTS = ["חלב", "מלח", "מים", "קמח חיטה", "סוכר", "שמן צמחי", "שום", "לימון", "כמון",
               "שמרים", "חומוס (60%)", "טחינה (25%)", "קקאו", "אגוזי לוז", "חומר משמר E202"]
ALLERGENS = ["חלב", "גלוטן", "שומשום", "סויה", "אגוזים", "ביצים"]
KOSHER = ["כשר", "כשר למהדרין", "כשר חלבי", "כשר פרווה", "בד\"ץ", ""]
HEADERS = ["ברקוד", "מק\"ט", "שם מוצר", "Name", "מחיר", "מחיר מבצע", "יחידה", "משקל", "מחלקה",
           "ספק", "תאריך ייצור", "תאריך תפוגה", "מע\"מ", "ארץ ייצור", "אחסון", "רכיבים",
           "אלרגנים", "כשרות", "מדף", "הערות"]


def ean13(body12):
    total = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(body12))
    return body12 + str((10 - total % 10) % 10)


def date(r):
    return f"{r.randint(1, 28):02d}/{r.randint(1, 12):02d}/20{r.randint(24, 27)}"


def product(r, i):
    k = r.randrange(len(NOUNS))
    price = r.randint(90, 15000) / 100
    sale = f"₪{price * 0.8:.2f}" if r.random() < 0.3 else ""
    return [
        ean13(f"729{i:09d}"),
        f"SKU-{r.randint(10000, 99999)}-{i % 1000:03d}",
        f"{NOUNS[k]} {r.choice(SIZES)}",
        f"{LATIN[k]} {r.randint(1, 9) * 50}g",
        f"₪{price:.2f}",
        sale,
        r.choice(UNITS),
        f"{r.randint(50, 2000) / 1000:.3f}",
        r.choice(DEPARTMENTS),
        r.choice(SUPPLIERS),
        date(r),
        date(r),
        r.choice(["17%", "0%"]),
        r.choice(COUNTRIES),
        r.choice(STORAGE),
        ", ".join(r.sample(INGREDIENTS, r.randint(2, 5))),
        ", ".join(r.sample(ALLERGENS, r.randint(0, 2))),
        r.choice(KOSHER),
        f"{r.choice('ABCDEFG')}{r.randint(1, 40)}",
        r.choice(["", "", "", "מבצע 1+1", "חדש!", "מוגבל ל-3 \"יחידות\""]),
    ]


def write_shop(folder):
    r = random.Random(20261217)
    utf8 = os.path.join(folder, "shop_utf8.csv")
    with open(utf8, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f)
        w.writerow(HEADERS)
        for i in range(ROWS):
            w.writerow(product(r, i))
    with open(utf8, encoding="utf-8", newline="") as f:
        text = f.read()
    with open(os.path.join(folder, "shop_cp1255.csv"), "w", encoding="cp1255", newline="") as f:
        f.write(text)


def write_price_roll(folder):
    r = random.Random(1000)
    with open(os.path.join(folder, "price_1000.csv"), "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f)
        w.writerow(["שם מוצר", "מחיר", "ברקוד"])
        for i in range(1000):
            k = r.randrange(len(NOUNS))
            w.writerow([f"{NOUNS[k]} {r.choice(SIZES)}", f"{r.randint(90, 15000) / 100:.2f}",
                        ean13(f"7290{i:08d}")])


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp/orvanta_side_by_side"
    os.makedirs(folder, exist_ok=True)
    write_shop(folder)
    write_price_roll(folder)
