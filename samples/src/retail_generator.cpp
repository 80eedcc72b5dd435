// The generator of the sample retail rows: fixed word lists for names, the
// seeded random source for everything else, one table at a time into a sink.
//
// Orders are made from a random stream of their own (seeded by the order id),
// so the three passes that emit ORDERS, ORDER_LINES and RETURNS regenerate the
// same orders without keeping ten million of them in memory.
#include "samples/retail.h"

#include <array>
#include <set>
#include <string>
#include <vector>

#include "retail_random.h"

namespace {

// Word lists, seeded draws and integer arithmetic become the rows of thirteen tables, sent to the
// sink one table at a time. GenerateRetail checks the sizes and runs a Generator, whose steps
// share one random source and leave behind vectors of cities, active customers, store countries,
// associates and products for later steps to read. Orders are rebuilt from those vectors on each
// of three passes, and MakeOrder creates an order's lines and returns together so that the passes
// agree. The first failure stops the run. Both the order of the steps and the order of the draws
// decide the rows.
constexpr std::string_view kCountryNames[] = {"France", "Germany", "Spain",
                                              "Italy", "United Kingdom", "United States"};
// The outer index follows kCountryNames, so the two lists must keep the same country order.
constexpr std::string_view kRegionNames[][4] = {
    {"Brittany", "Normandy", "Provence", "Ile-de-France"},
    {"Bavaria", "Saxony", "Hesse", "Berlin"},
    {"Catalonia", "Andalusia", "Galicia", "Madrid"},
    {"Lombardy", "Tuscany", "Lazio", "Sicily"},
    {"Scotland", "Wales", "London", "Yorkshire"},
    {"California", "Texas", "New York", "Illinois"}};
// These counts repeat the dimensions of the arrays above and drive the loops that index them; a
// new country or region must change both.
constexpr int kCountries = 6;
constexpr int kRegionsPerCountry = 4;
constexpr int kRegions = kCountries * kRegionsPerCountry;

// CityName draws indexes 0 to 23 for this list and 0 to 6 for the suffixes as plain numbers, so a
// change of length needs a change there. Syllables must start with a lower-case letter for its
// capitalisation to work.
constexpr std::string_view kSyllables[] = {"al", "bor", "ca", "den", "el", "far", "gan", "hol",
                                           "is", "ken", "lo", "mar", "nor", "os", "pen", "quin",
                                           "ros", "sa", "tor", "ul", "ven", "wil", "yar", "zen"};
constexpr std::string_view kCitySuffixes[] = {"", "ton", "ville", "burg", "field", "port", "mouth"};

// The gender is stored with the name so that a customer's two columns agree from a single draw.
struct FirstName {
  std::string_view name;
  std::string_view gender;
};
constexpr FirstName kFirstNames[] = {
    {"Anna", "F"},   {"Bruno", "M"},  {"Clara", "F"},  {"David", "M"},  {"Elena", "F"},
    {"Felix", "M"},  {"Greta", "F"},  {"Hugo", "M"},   {"Ines", "F"},   {"Jonas", "M"},
    {"Karin", "F"},  {"Lucas", "M"},  {"Maria", "F"},  {"Nico", "M"},   {"Olga", "F"},
    {"Pablo", "M"},  {"Rosa", "F"},   {"Simon", "M"},  {"Tanja", "F"},  {"Victor", "M"},
    {"Wanda", "F"},  {"Yann", "M"},   {"Zoe", "F"},    {"Adam", "M"},   {"Beatrice", "F"},
    {"Carlos", "M"}, {"Diana", "F"},  {"Emil", "M"},   {"Flora", "F"},  {"George", "M"}};
constexpr std::string_view kLastNames[] = {
    "Adler", "Baker", "Costa", "Dubois", "Evans", "Fischer", "Garcia", "Hansen", "Ivanov",
    "Jensen", "Keller", "Lambert", "Moreau", "Novak", "Olsen", "Petit", "Quinn", "Rossi",
    "Schmidt", "Torres", "Urban", "Vidal", "Weber", "Young", "Zimmer", "Bianchi", "Martin",
    "Lopez", "Muller", "Romano"};

// The name goes into CATEGORIES, while the noun and the base price shape the products of the
// category.
struct Category {
  std::string_view name;
  std::string_view noun;
  int64_t basePriceCents;
};
constexpr std::string_view kLineNames[] = {"Apparel", "Footwear", "Home", "Electronics",
                                           "Outdoor"};
constexpr Category kCategories[][5] = {
    {{"Jackets", "Jacket", 8900}, {"Shirts", "Shirt", 2900}, {"Trousers", "Trousers", 4900},
     {"Knitwear", "Sweater", 5900}, {"Accessories", "Scarf", 1900}},
    {{"Running", "Runner", 9900}, {"Boots", "Boot", 12900}, {"Sandals", "Sandal", 3900},
     {"Formal Shoes", "Oxford", 10900}, {"Slippers", "Slipper", 2400}},
    {{"Kitchen", "Pan", 3900}, {"Bedding", "Duvet", 6900}, {"Lighting", "Lamp", 4900},
     {"Decoration", "Vase", 2900}, {"Storage", "Box", 1900}},
    {{"Audio", "Headset", 7900}, {"Phones", "Phone", 39900}, {"Computers", "Laptop", 89900},
     {"Cameras", "Camera", 49900}, {"Cables", "Cable", 1400}},
    {{"Camping", "Tent", 15900}, {"Cycling", "Helmet", 6900}, {"Fishing", "Rod", 5900},
     {"Climbing", "Harness", 7900}, {"Garden", "Hose", 2900}}};
constexpr int kLines = 5;
constexpr int kCategoriesPerLine = 5;
// Products draws indexes 0 to 9 here as plain numbers, so the length must stay in step with it.
constexpr std::string_view kAdjectives[] = {"Classic", "Urban", "Alpine", "Coastal", "Nordic",
                                            "Vintage", "Sport", "Premium", "Essential", "Trail"};
constexpr std::string_view kStoreKinds[] = {"Central", "Mall", "Station", "Park", "Harbour",
                                            "Market", "Gate", "Square"};
constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
// Monday comes first because Calendar computes weekdays with Monday as 0.
constexpr std::string_view kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
constexpr std::string_view kReasons[] = {"Wrong size", "Damaged", "Not as described",
                                         "Changed mind", "Late delivery"};

constexpr uint64_t kOrderStream = 0x4F52444552ull;  // "ORDER"

// Cities are stored in id order: the city with id n is element n - 1.
struct City {
  std::string name;
  int region;  // 0-based
};
// This is what the order passes need to know of a product, kept at index id - 1 after its row has
// been sent.
struct Product {
  int64_t priceCents;
  bool returnable;  // products that are never returned feed the outer-join case
};
// The line number is not stored: it is the position in Order::lines plus one. The discount is a
// percentage, and amountCents already has it taken off.
struct OrderLine {
  int64_t product;
  int64_t quantity;
  int64_t priceCents;
  int64_t discount;
  int64_t amountCents;
};
// The line field holds the 1-based number of the order line being returned, which together with
// the order id identifies that line.
struct Return {
  int64_t line;
  int64_t date;
  int64_t product;
  int64_t store;
  int64_t quantity;
  int64_t refundCents;
  std::string_view reason;
};
// One object is reused for successive orders, so MakeOrder must set or clear each field.
struct Order {
  int64_t id;
  int64_t date;
  int64_t customer;
  int64_t store;
  int64_t employee;
  std::string_view channel;
  std::vector<OrderLine> lines;
  std::vector<Return> returns;
};

// An instance is good for one Run, because the steps append to the member vectors. It holds
// references to the options, the sink and the error text, which must outlive it.
class Generator {
 public:
  Generator(const RetailOptions& options, RetailSink& sink, std::string& error)
      : options_(options), size_(options.size), sink_(sink), error_(error), rng_(options.seed) {}

  QNSuccess Run() {
    // The sequence is the loading order and also a chain of needs: Customers and Stores read
    // cities_, Employees reads storeCountry_, and the order passes read the active customers,
    // associates and products. Moving a step that draws from rng_ also changes the rows of the
    // steps after it.
    for (auto step : {&Generator::Countries, &Generator::Regions, &Generator::Cities,
                      &Generator::Customers, &Generator::Stores, &Generator::Employees,
                      &Generator::ProductLines, &Generator::CategoryRows, &Generator::Products,
                      &Generator::Calendar, &Generator::Orders, &Generator::OrderLines,
                      &Generator::Returns}) {
      QNSuccess s = (this->*step)();
      if (s.IsFailure()) return s;
    }
    return QNSuccess::Ok();
  }

 private:
  // Emits one table: begin, the rows body() sends through Emit, end.
  template <typename Body>
  QNSuccess Table(std::string_view name, Body body) {
    // The name must be one of the schema's tables, since the result is dereferenced at once.
    const RetailTable* table = FindRetailTable(name);
    columns_ = table->columns.size();
    QNSuccess s = sink_.BeginTable(*table);
    if (s.IsSuccess()) s = body();
    // EndTable is reached only when every row was accepted, so a sink cannot count on it after a
    // failure.
    if (s.IsSuccess()) s = sink_.EndTable();
    return s;
  }

  template <size_t N>
  QNSuccess Emit(const std::array<RetailValue, N>& values) {
    // The table is looked up by name at run time, so the compiler cannot match the array's width
    // to the schema; this check does.
    if (N != columns_) {
      error_ = "internal: row width does not match the table";
      return QNSuccess::Fail(kRetailSinkError);
    }
    // Text values may point into strings local to the calling step, which live just long enough
    // for this call.
    return sink_.Row(values);
  }

  static RetailValue Int(int64_t v) { return RetailValue::Integer(v); }
  static RetailValue Text(std::string_view v) { return RetailValue::Text(v); }
  static RetailValue Date(int64_t v) { return RetailValue::Date(v); }
  static RetailValue Money(int64_t v) { return RetailValue::Money(v); }

  int64_t DateBetween(int y1, int m1, int d1, int y2, int m2, int d2) {
    return rng_.Between(RetailDaysFromCivil(y1, m1, d1), RetailDaysFromCivil(y2, m2, d2));
  }

  QNSuccess Countries() {
    return Table("COUNTRIES", [&] {
      for (int c = 0; c < kCountries; ++c)
        if (auto s = Emit(std::array{Int(c + 1), Text(kCountryNames[c])}); s.IsFailure())
          return s;
      return QNSuccess::Ok();
    });
  }

  QNSuccess Regions() {
    return Table("REGIONS", [&] {
      for (int r = 0; r < kRegions; ++r) {
        // For r = 5 the country index is 5 / 4 = 1 and the name column 5 % 4 = 1: region id 6,
        // Saxony, in country id 2.
        const int country = r / kRegionsPerCountry;
        auto s = Emit(std::array{Int(r + 1), Text(kRegionNames[country][r % kRegionsPerCountry]),
                                 Int(country + 1)});
        if (s.IsFailure()) return s;
      }
      return QNSuccess::Ok();
    });
  }

  // Names are redrawn until an unused one turns up. Two or three syllables and a suffix allow up
  // to (576 + 13824) * 7 = 100800 combinations, against at most 24 * 1000 cities, so free names
  // remain.
  std::string CityName(std::set<std::string>& used) {
    for (;;) {
      std::string name;
      const int64_t parts = rng_.Between(2, 3);
      for (int64_t i = 0; i < parts; ++i) name += kSyllables[rng_.Between(0, 23)];
      name += kCitySuffixes[rng_.Between(0, 6)];
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      if (used.insert(name).second) return name;
    }
  }

  QNSuccess Cities() {
    // Names are drawn region by region, which gives each region a consecutive block of city ids.
    // Stores computes ids from that layout.
    std::set<std::string> used;
    for (int r = 0; r < kRegions; ++r)
      for (int i = 0; i < size_.citiesPerRegion; ++i) cities_.push_back({CityName(used), r});
    return Table("CITIES", [&] {
      for (size_t c = 0; c < cities_.size(); ++c) {
        auto s = Emit(std::array{Int(static_cast<int64_t>(c) + 1), Text(cities_[c].name),
                                 Int(cities_[c].region + 1)});
        if (s.IsFailure()) return s;
      }
      return QNSuccess::Ok();
    });
  }

  QNSuccess Customers() {
    return Table("CUSTOMERS", [&] {
      const auto cityCount = static_cast<int64_t>(cities_.size());
      for (int64_t id = 1; id <= size_.customers; ++id) {
        const FirstName& first = kFirstNames[rng_.Between(0, std::size(kFirstNames) - 1)];
        const std::string_view last = kLastNames[rng_.Between(0, std::size(kLastNames) - 1)];
        // Skewed counts from zero, and ids start at one.
        const int64_t city = rng_.Skewed(cityCount) + 1;
        const int64_t birth = DateBetween(1945, 1, 1, 2004, 12, 31);
        // Joining ends with 2020 and orders begin in 2021, so no order predates its customer. The
        // store opening and hiring dates below stop at the same day for the same effect.
        const int64_t joined = DateBetween(2015, 1, 1, 2020, 12, 31);
        // About one customer in twelve never orders: the outer-join case.
        if (!rng_.Chance(80)) activeCustomers_.push_back(id);
        auto s = Emit(std::array{Int(id), Text(first.name), Text(last), Text(first.gender),
                                 Int(city), Date(birth), Date(joined)});
        if (s.IsFailure()) return s;
      }
      // A customer base with nobody active would leave no one to order.
      if (activeCustomers_.empty()) activeCustomers_.push_back(1);
      return QNSuccess::Ok();
    });
  }

  QNSuccess Stores() {
    std::set<std::string> used;
    return Table("STORES", [&] {
      for (int64_t id = 1; id <= size_.stores; ++id) {
        // Stores go round the regions so that every region gets one early.
        const int region = static_cast<int>((id - 1) % kRegions);
        // This picks an id from the region's block: with three cities per region, region 5 gives
        // 15 + (0 to 2) + 1, so 16 to 18.
        const int64_t city =
            region * size_.citiesPerRegion + rng_.Between(0, size_.citiesPerRegion - 1) + 1;
        std::string name = cities_[city - 1].name + " " +
                           std::string(kStoreKinds[rng_.Between(0, std::size(kStoreKinds) - 1)]);
        // The suffixed name need not be recorded: ids differ and no unsuffixed name ends in a
        // digit, so it cannot clash.
        if (!used.insert(name).second) name += " " + std::to_string(id);
        // This is the 0-based country index, which Employees turns into the director's id.
        storeCountry_.push_back(region / kRegionsPerCountry);
        const int64_t opened = DateBetween(2005, 1, 1, 2020, 12, 31);
        // Areas run from 400 to 5000 in steps of ten.
        const int64_t area = rng_.Between(40, 500) * 10;
        auto s = Emit(std::array{Int(id), Text(name), Int(city), Date(opened), Int(area)});
        if (s.IsFailure()) return s;
      }
      return QNSuccess::Ok();
    });
  }

  // The reporting lines: the head of the company, one director per country,
  // per store a manager (reporting to the country's director) and associates
  // (reporting to the store's manager). Associates take the orders.
  QNSuccess Employees() {
    return Table("EMPLOYEES", [&] {
      // Ids follow the order of the calls: 1 is the head, 2 to 7 the directors, 8 the first
      // store's manager, then that store's associates. The manager references below depend on this
      // order.
      int64_t next = 1;
      auto person = [&](std::string_view title, RetailValue store, RetailValue manager,
                        int64_t minSalary, int64_t maxSalary) {
        const int64_t id = next++;
        const FirstName& first = kFirstNames[rng_.Between(0, std::size(kFirstNames) - 1)];
        const std::string_view last = kLastNames[rng_.Between(0, std::size(kLastNames) - 1)];
        const int64_t hired = DateBetween(2000, 1, 1, 2020, 12, 31);
        // The bounds are whole currency units, and the factor turns them into cents: 22000 becomes
        // 2200000.
        const int64_t salary = rng_.Between(minSalary, maxSalary) * 100;
        return Emit(std::array{Int(id), Text(first.name), Text(last), Text(title), store,
                               manager, Date(hired), Money(salary)});
      };
      if (auto s = person("Chief Executive", RetailValue::Null(), RetailValue::Null(), 180000,
                          250000);
          s.IsFailure())
        return s;
      for (int c = 0; c < kCountries; ++c)
        if (auto s = person("Country Director", RetailValue::Null(), Int(1), 90000, 140000);
            s.IsFailure())
          return s;
      associates_.resize(static_cast<size_t>(size_.stores));
      for (int64_t store = 1; store <= size_.stores; ++store) {
        // Directors start at id 2 in country order, so country index 5 has director 7.
        const int64_t director = 2 + storeCountry_[store - 1];
        // The id must be read before the call, because person() advances next; the associates then
        // refer to it.
        const int64_t manager = next;
        if (auto s = person("Store Manager", Int(store), Int(director), 45000, 70000);
            s.IsFailure())
          return s;
        for (int a = 0; a < size_.associatesPerStore; ++a) {
          // The id is noted before person() uses it up. MakeOrder later picks the employee from
          // this list.
          associates_[store - 1].push_back(next);
          if (auto s = person("Sales Associate", Int(store), Int(manager), 22000, 34000);
              s.IsFailure())
            return s;
        }
      }
      return QNSuccess::Ok();
    });
  }

  QNSuccess ProductLines() {
    return Table("PRODUCT_LINES", [&] {
      for (int l = 0; l < kLines; ++l)
        if (auto s = Emit(std::array{Int(l + 1), Text(kLineNames[l])}); s.IsFailure()) return s;
      return QNSuccess::Ok();
    });
  }

  QNSuccess CategoryRows() {
    return Table("CATEGORIES", [&] {
      for (int c = 0; c < kLines * kCategoriesPerLine; ++c) {
        const int line = c / kCategoriesPerLine;
        auto s = Emit(std::array{Int(c + 1), Text(kCategories[line][c % kCategoriesPerLine].name),
                                 Int(line + 1)});
        if (s.IsFailure()) return s;
      }
      return QNSuccess::Ok();
    });
  }

  QNSuccess Products() {
    return Table("PRODUCTS", [&] {
      for (int64_t id = 1; id <= size_.products; ++id) {
        // One draw fixes both the category and its line, so the line id stored with the product
        // agrees with the line of its category.
        const int64_t c = rng_.Between(0, kLines * kCategoriesPerLine - 1);
        const Category& category = kCategories[c / kCategoriesPerLine][c % kCategoriesPerLine];
        const std::string name = std::string(kAdjectives[rng_.Between(0, 9)]) + " " +
                                 std::string(category.noun) + " " + std::to_string(100 + id);
        // Prices end in .99; costs are 50 to 75 percent of the price.
        const int64_t price = category.basePriceCents * rng_.Between(50, 200) / 10000 * 100 + 99;
        // Integer division drops fractions of a cent. With base price 8900 and a factor of 137 the
        // price is 1219300 / 10000 * 100 + 99 = 12199 cents, and at 60 percent the cost is 7319.
        const int64_t cost = price * rng_.Between(50, 75) / 100;
        const int64_t launched = DateBetween(2016, 1, 1, 2023, 12, 31);
        products_.push_back({price, rng_.Chance(700)});
        auto s = Emit(std::array{Int(id), Text(name), Int(c + 1), Int(c / kCategoriesPerLine + 1),
                                 Money(price), Money(cost), Date(launched)});
        if (s.IsFailure()) return s;
      }
      return QNSuccess::Ok();
    });
  }

  QNSuccess Calendar() {
    return Table("CALENDAR", [&] {
      // Both ends are included: three years of 365 days and one of 366 make 1461 rows.
      for (int64_t day = firstDay_; day <= lastDay_; ++day) {
        const std::string iso = RetailDateText(day);
        // The parts are cut from fixed positions in YYYY-MM-DD. stoi reads decimal by default, so
        // "08" gives 8.
        const int year = std::stoi(iso.substr(0, 4));
        const int month = std::stoi(iso.substr(5, 2));
        // Month 8 gives 7 / 3 + 1 = 3.
        const int quarter = (month - 1) / 3 + 1;
        const std::string yearQuarter = iso.substr(0, 4) + "-Q" + std::to_string(quarter);
        const std::string yearMonth = iso.substr(0, 7);
        // 1970-01-01 was a Thursday (day of week 4).
        const int64_t weekday = ((day % 7) + 7 + 3) % 7;  // 0 Monday
        auto s = Emit(std::array{Date(day), Int(year), Int(quarter), Int(month),
                                 Text(kMonthNames[month - 1]), Text(yearQuarter), Text(yearMonth),
                                 Int(std::stoi(iso.substr(8, 2))), Int(weekday + 1),
                                 Text(kDayNames[weekday])});
        if (s.IsFailure()) return s;
      }
      return QNSuccess::Ok();
    });
  }

  // The thresholds are cumulative percentages: 50, 25, 13, 7 and 5 percent for quantities 1 to 5.
  static int64_t Quantity(RetailRandom& r) {
    const int64_t p = r.Between(0, 99);
    return p < 50 ? 1 : p < 75 ? 2 : p < 88 ? 3 : p < 95 ? 4 : 5;
  }
  // Here 70 percent of lines have no discount, 15 percent get 5, 10 percent get 10 and 5 percent
  // get 20.
  static int64_t Discount(RetailRandom& r) {
    const int64_t p = r.Between(0, 99);
    return p < 70 ? 0 : p < 85 ? 5 : p < 95 ? 10 : 20;
  }
  // Rounding happens once, on the line total, and the added 50 makes it go to the nearest cent.
  // Three items at 4499 cents with 20 percent off give 1079760, and (1079760 + 50) / 100 = 10798.
  static int64_t Discounted(int64_t quantity, int64_t priceCents, int64_t discount) {
    return (quantity * priceCents * (100 - discount) + 50) / 100;
  }

  // Makes order id with at most maxLines lines, from the order's own stream.
  void MakeOrder(int64_t id, int64_t maxLines, Order& o) {
    // No draw here touches rng_, so the result depends on the id and not on how many orders were
    // made before it.
    RetailRandom r = RetailRandom::ForItem(options_.seed, kOrderStream, static_cast<uint64_t>(id));
    o.id = id;
    o.date = r.Between(firstDay_, lastDay_);
    o.customer = activeCustomers_[r.Skewed(static_cast<int64_t>(activeCustomers_.size()))];
    o.store = r.Skewed(size_.stores) + 1;
    const auto& staff = associates_[o.store - 1];
    // The list has at least one entry, because CheckSize demands an associate per store.
    o.employee = staff[r.Between(0, static_cast<int64_t>(staff.size()) - 1)];
    const int64_t c = r.Between(0, 99);
    o.channel = c < 70 ? "Store" : c < 95 ? "Web" : "Phone";
    // The count is drawn before it is capped, so the cap does not shift the draws that follow.
    // maxLines is at least 1 here, which gives each order a line.
    const int64_t count = std::min<int64_t>(r.Between(1, 5), maxLines);
    o.lines.clear();
    o.returns.clear();
    for (int64_t n = 0; n < count; ++n) {
      OrderLine line{};
      bool fresh = false;
      // At most four products are taken when a line is drawn and CheckSize demands ten, so an
      // unused one can be found.
      while (!fresh) {  // products are distinct within an order
        line.product = r.Between(1, size_.products);
        fresh = true;
        for (const auto& other : o.lines) fresh = fresh && other.product != line.product;
      }
      const Product& product = products_[line.product - 1];
      line.quantity = Quantity(r);
      line.priceCents = product.priceCents;
      line.discount = Discount(r);
      line.amountCents = Discounted(line.quantity, line.priceCents, line.discount);
      o.lines.push_back(line);
      // These six draws are made even when nothing is returned. The later lines of the order
      // therefore stay the same if the conditions for a return change.
      const bool returned = r.Chance(60);
      const int64_t after = r.Between(1, 30);
      // The upper bound is the quantity bought, so a return cannot exceed its line.
      const int64_t quantity = r.Between(1, line.quantity);
      const bool elsewhere = r.Chance(150);
      const int64_t otherStore = r.Between(1, size_.stores);
      const std::string_view reason = kReasons[r.Between(0, std::size(kReasons) - 1)];
      // A return past the last calendar day is dropped, which leaves no return date without a
      // CALENDAR row: an order of 2024-12-20 with 15 days added would fall in 2025.
      if (returned && product.returnable && o.date + after <= lastDay_)
        o.returns.push_back({n + 1, o.date + after, line.product,
                             elsewhere ? otherStore : o.store, quantity,
                             Discounted(quantity, line.priceCents, line.discount), reason});
    }
  }

  // Calls visit(order) for every order, in id order, until the order lines
  // reach their target (the last order may be cut short to hit it exactly).
  template <typename Visit>
  QNSuccess ForEachOrder(Visit visit) {
    // The visitor gets a reference to this one object, whose contents last only until the next
    // order is made.
    Order order;
    int64_t lines = 0;
    for (int64_t id = 1; lines < size_.orderLines; ++id) {
      // The second argument is what is still missing: with a target of 30000 and 29998 lines made,
      // the last order gets at most two.
      MakeOrder(id, size_.orderLines - lines, order);
      lines += static_cast<int64_t>(order.lines.size());
      if (auto s = visit(order); s.IsFailure()) return s;
    }
    return QNSuccess::Ok();
  }

  QNSuccess Orders() {
    return Table("ORDERS", [&] {
      return ForEachOrder([&](const Order& o) {
        return Emit(std::array{Int(o.id), Date(o.date), Int(o.customer), Int(o.store),
                               Int(o.employee), Text(o.channel)});
      });
    });
  }

  QNSuccess OrderLines() {
    return Table("ORDER_LINES", [&] {
      return ForEachOrder([&](const Order& o) {
        for (size_t n = 0; n < o.lines.size(); ++n) {
          const OrderLine& l = o.lines[n];
          auto s = Emit(std::array{Int(o.id), Int(static_cast<int64_t>(n) + 1), Int(l.product),
                                   Int(l.quantity), Money(l.priceCents), Int(l.discount),
                                   Money(l.amountCents)});
          if (s.IsFailure()) return s;
        }
        return QNSuccess::Ok();
      });
    });
  }

  QNSuccess Returns() {
    // Return ids run on across orders, unlike line numbers, which restart in each order.
    int64_t next = 1;
    return Table("RETURNS", [&] {
      return ForEachOrder([&](const Order& o) {
        for (const Return& r : o.returns) {
          auto s = Emit(std::array{Int(next++), Date(r.date), Int(o.id), Int(r.line),
                                   Int(r.product), Int(r.store), Int(r.quantity),
                                   Money(r.refundCents), Text(r.reason)});
          if (s.IsFailure()) return s;
        }
        return QNSuccess::Ok();
      });
    });
  }

  const RetailOptions& options_;
  const RetailSize& size_;
  RetailSink& sink_;
  std::string& error_;
  // This source serves the steps up to Products; the order passes use separate ones.
  RetailRandom rng_;
  size_t columns_ = 0;
  // Calendar rows, order dates and the cut-off for returns share this range. An earlier first day
  // would let orders predate customers, stores and employees, whose dates run up to the end of
  // 2020.
  const int64_t firstDay_ = RetailDaysFromCivil(2021, 1, 1);
  const int64_t lastDay_ = RetailDaysFromCivil(2024, 12, 31);
  std::vector<City> cities_;
  // These are customer ids, not indexes, and Customers makes sure there is at least one.
  std::vector<int64_t> activeCustomers_;
  std::vector<int> storeCountry_;
  std::vector<std::vector<int64_t>> associates_;
  std::vector<Product> products_;
};

// Limits keep every id and amount well inside a 32-bit INTEGER column and
// the distinct-products loop of an order short.
QNSuccess CheckSize(const RetailSize& s, std::string& error) {
  // Both bounds are inclusive.
  struct Limit {
    const char* name;
    int64_t value, min, max;
  };
  const Limit limits[] = {
      {"cities per region", s.citiesPerRegion, 1, 1000},
      {"customers", s.customers, 1, 10000000},
      {"stores", s.stores, 1, 100000},
      {"associates per store", s.associatesPerStore, 1, 1000},
      {"products", s.products, 10, 1000000},
      {"order lines", s.orderLines, 1, 100000000},
  };
  // The first size out of range is the one reported.
  for (const auto& l : limits) {
    if (l.value < l.min || l.value > l.max) {
      error = std::string("sample size: ") + l.name + " must be between " +
              std::to_string(l.min) + " and " + std::to_string(l.max) + ", not " +
              std::to_string(l.value);
      return QNSuccess::Fail(kRetailBadArgument);
    }
  }
  return QNSuccess::Ok();
}

}  // namespace

// A bad size is refused before the sink receives any call. When the sink itself fails, its result
// is passed on and error is left as it was.
QNSuccess GenerateRetail(const RetailOptions& options, RetailSink& sink, std::string& error) {
  if (auto s = CheckSize(options.size, error); s.IsFailure()) return s;
  Generator generator(options, sink, error);
  return generator.Run();
}
