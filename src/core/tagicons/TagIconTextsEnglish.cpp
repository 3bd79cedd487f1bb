/*
 * Supplies the English words for the tag icons and their categories. The words stand in two
 * constant arrays of UTF-16 literals, and one function turns them into a hash under dotted keys,
 * the form in which TagIconTexts looks them up. TagIconLabels then shows the labels and titles and
 * compares the user's input with all three kinds of text. The order of the rows has no effect,
 * since the hash does not keep it; the order of icons comes from TagIconSet.
 */
#include "core/tagicons/TagIconTexts.h"

namespace pennafor {

namespace {

// One row per icon. The pointers refer to string literals, which last for the whole run, so a row
// owns nothing and no QString is made before the table is built.
struct IconWords {
    const char16_t* id;
    // Shown to the user and also matched in pieces: "Food & Drinks" answers to a tag named "Food"
    // as well as to the full label.
    const char16_t* label;
    // Each piece between commas is one whole phrase for a match, and the spaces after the commas
    // are trimmed there. A search looks for the query anywhere in the full string instead.
    const char16_t* keywords; ///< separated by commas
};

// The ids must equal the category ids in TagIconSet, or a title reads as its key. Titles count in
// a search but not in a match: "home" brings up all the icons of that category, even Internet,
// whose own words do not hold it.
const std::pair<const char16_t*, const char16_t*> categoryTitles[] = {
    { u"food-drinks", u"Food & Drinks" },
    { u"home", u"Home" },
    { u"transport", u"Transport" },
    { u"health", u"Health" },
    { u"shopping", u"Shopping" },
    { u"family", u"Family" },
    { u"leisure", u"Leisure" },
    { u"finance", u"Finance" },
    { u"garden", u"Garden" },
    { u"services", u"Services" },
    { u"celebrations", u"Celebrations" },
    { u"work", u"Work" },
    { u"other", u"Other" },
};

// The ids must equal the icon ids in TagIconSet. Case and accents do not matter for finding an
// icon, so "Café" is also found as "cafe". Singular and plural do matter in a match, which is why
// both forms are often listed: a tag "Bar" finds bars through its keyword, not its label. When two
// icons share a word, a match takes the first in catalogue order, and labels win over keywords. A
// tag "Gas" gets fuel, since utilities has only "gas bill"; a search for "gas" lists both.
const IconWords iconWords[] = {
    { u"food-drinks", u"Food & Drinks", u"food, drinks, meals, snacks, eating" },
    { u"groceries", u"Groceries", u"groceries, grocery, supermarket, grocery store, market, produce" },
    { u"dining", u"Dining Out",
        u"restaurant, restaurants, dining, eating out, lunch, dinner, takeaway, takeout, food delivery, fast food" },
    { u"cafe", u"Café", u"coffee, coffee shop, cafe, espresso, latte, cappuccino, tea, bakery, pastry" },
    { u"bars", u"Bars", u"bar, pub, pubs, cocktails, nightlife, wine, alcohol" },
    { u"beer", u"Beer", u"beer, brewery, ale, lager, craft beer" },
    { u"housing", u"Housing", u"rent, mortgage, home, house, apartment, flat, housing" },
    { u"utilities", u"Utilities", u"utilities, electricity, power, gas bill, water, heating, energy, utility bills" },
    { u"internet", u"Internet", u"internet, broadband, wifi, wi-fi, fiber, fibre" },
    { u"phone", u"Phone", u"phone, smartphone, telephone, landline" },
    { u"mobile-plan", u"Mobile Plan", u"mobile, mobile plan, cell plan, sim, data plan, prepaid" },
    { u"phone-calls", u"Phone Calls", u"calls, phone calls, roaming, minutes" },
    { u"furniture", u"Furniture", u"furniture, sofa, couch, chair, table, bed, wardrobe" },
    { u"cleaning-supplies", u"Cleaning Supplies",
        u"cleaning supplies, detergent, soap, cleaning products, household supplies, paper towels" },
    { u"repairs", u"Repairs", u"repairs, repair, maintenance, plumber, electrician, handyman" },
    { u"renovation", u"Renovation", u"renovation, remodeling, remodelling, paint, decorating, construction, diy" },
    { u"fuel", u"Fuel", u"fuel, gas, gasoline, petrol, diesel, gas station, charging" },
    { u"car", u"Car", u"car, vehicle, car maintenance, car wash, tires, tyres" },
    { u"public-transport", u"Public Transport",
        u"public transport, bus, metro, subway, underground, train, tram, transit, commute" },
    { u"taxi", u"Taxi", u"taxi, cab, ride, rideshare, ride hailing" },
    { u"parking", u"Parking", u"parking, car park, parking garage, parking meter, tolls" },
    { u"flights", u"Flights", u"flights, flight, airline, plane, airfare, airport" },
    { u"medical", u"Medical", u"medical, doctor, hospital, clinic, health, checkup" },
    { u"pharmacy", u"Pharmacy", u"pharmacy, medicine, medication, prescriptions, drugstore, chemist, vitamins" },
    { u"dental", u"Dental", u"dental, dentist, teeth, orthodontist" },
    { u"fitness", u"Fitness", u"fitness, gym, sport, sports, workout, yoga, training" },
    { u"personal-care", u"Personal Care",
        u"personal care, haircut, hairdresser, barber, beauty, cosmetics, spa, salon, toiletries" },
    { u"clothing", u"Clothing", u"clothing, clothes, shoes, fashion, apparel, accessories" },
    { u"electronics", u"Electronics", u"electronics, computer, gadgets, laptop, tablet, tech" },
    { u"gifts", u"Gifts", u"gift, gifts, presents" },
    { u"kids", u"Kids", u"kids, children, child, baby, toys, childcare, school supplies" },
    { u"pets", u"Pets", u"pets, pet, dog, cat, vet, veterinarian, pet food" },
    { u"education", u"Education", u"education, school, tuition, university, college, courses, classes, lessons" },
    { u"entertainment", u"Entertainment", u"entertainment, movies, cinema, theater, theatre, concerts, shows, events" },
    { u"subscriptions", u"Subscriptions", u"subscriptions, subscription, streaming, membership, music, apps" },
    { u"travel", u"Travel", u"travel, vacation, holiday, hotel, accommodation, trip, tourism" },
    { u"hobbies", u"Hobbies", u"hobbies, hobby, crafts, art, games, collecting" },
    { u"books", u"Books", u"books, book, ebooks, magazines, reading, bookstore, audiobooks" },
    { u"insurance", u"Insurance", u"insurance, health insurance, car insurance, life insurance, home insurance" },
    { u"taxes", u"Taxes", u"taxes, tax, income tax, property tax, vat" },
    { u"loans", u"Loans", u"loans, loan, credit, debt, interest, repayment" },
    { u"savings", u"Savings", u"savings, saving, emergency fund, deposit" },
    { u"investments", u"Investments", u"investments, investing, stocks, shares, funds, crypto, brokerage, dividends" },
    { u"banking", u"Banking", u"bank, banking, bank fees, atm, cash withdrawal" },
    { u"charity", u"Charity", u"charity, donation, donations, nonprofit, fundraising" },
    { u"salary", u"Salary", u"salary, wages, paycheck, income, pay, bonus" },
    { u"gardening", u"Gardening", u"gardening, garden, seeds, soil, fertilizer, lawn" },
    { u"flowers", u"Flowers", u"flowers, bouquet, florist, roses" },
    { u"potted-plants", u"Potted Plants", u"plants, houseplants, pots, indoor plants" },
    { u"garden-tools", u"Garden Tools", u"garden tools, tools, shovel, rake, lawn mower, hose" },
    { u"trees", u"Trees", u"trees, tree, shrubs, hedge, arborist" },
    { u"cleaning", u"Cleaning", u"cleaning, cleaner, housekeeping, cleaning service" },
    { u"laundry", u"Laundry", u"laundry, laundromat, washing" },
    { u"dry-cleaning", u"Dry Cleaning", u"dry cleaning, dry cleaner, ironing, tailor, alterations" },
    { u"post", u"Post", u"post, mail, postage, shipping, parcel, courier, stamps" },
    { u"moving", u"Moving", u"moving, movers, relocation, removals, storage" },
    { u"legal", u"Legal", u"legal, lawyer, attorney, notary, court, fines" },
    { u"locksmith", u"Locksmith", u"locksmith, keys, locks" },
    { u"photography", u"Photography", u"photography, photos, photographer, camera, photo prints" },
    { u"documents", u"Documents", u"documents, paperwork, passport, visa, id, certificates" },
    { u"birthdays", u"Birthdays", u"birthday, birthdays, anniversary" },
    { u"weddings", u"Weddings", u"wedding, weddings, marriage, engagement" },
    { u"parties", u"Parties", u"party, parties, celebration, festival" },
    { u"winter-holidays", u"Winter Holidays", u"christmas, xmas, new year, hanukkah, holidays, winter holidays" },
    { u"church", u"Church", u"church, religion, temple, mosque, synagogue" },
    { u"advertising", u"Advertising", u"advertising, marketing, ads, promotion" },
    { u"office", u"Office", u"office, coworking, office rent, workspace, business" },
    { u"software", u"Software", u"software, licenses, licences, saas, hosting, cloud" },
    { u"office-supplies", u"Office Supplies", u"office supplies, stationery, paper, pens, ink" },
    { u"printing", u"Printing", u"printing, prints, copies, print shop" },
    { u"accounting", u"Accounting", u"accounting, accountant, bookkeeping, audit" },
    { u"other", u"Other", u"other, misc, miscellaneous, general" },
};

} // namespace

// Builds a new table on each call and hands it over by value; with 13 titles and 72 icons that
// makes 157 entries. TagIconTexts::application keeps its result, so the usual path does this work
// once.
TagIconTexts::Table englishTagIconTexts()
{
    TagIconTexts::Table table;
    // The prefix keeps the kinds of text apart, which matters because "food-drinks" and "other"
    // are ids of both a category and an icon.
    for (const auto& [id, title] : categoryTitles)
        table.insert(u"tagIcons.categories."_qs + QStringView(id), QString::fromUtf16(title));
    // Both entries of an icon come from the same row, so an icon with a label has keywords too.
    // The "other" row is needed beyond its own icon: TagIconLabels::label falls back to it for ids
    // outside the catalogue.
    for (const IconWords& words : iconWords) {
        // QStringView and fromUtf16 both read up to the terminating null, so the literals need no
        // stored length. The resulting strings are copies.
        table.insert(u"tagIcons.labels."_qs + QStringView(words.id), QString::fromUtf16(words.label));
        table.insert(u"tagIcons.keywords."_qs + QStringView(words.id), QString::fromUtf16(words.keywords));
    }
    return table;
}

} // namespace pennafor
