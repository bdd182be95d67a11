/*
 * Builds deterministic Chinese-looking test data for the benchmark database from word lists held
 * in code. Every maker draws only from the generator passed in, and Between and Pick underlie them
 * all. The draw order therefore fixes the output: adding, removing or reordering a single call
 * changes every value drawn after it. PersonName and ChargeItems bias their picks towards the
 * front of a list by squaring a uniform number. The lookup-list functions draw nothing and return
 * the same lists on every call.
 */
#include "ChineseNames.h"

#include <QDate>
#include <QSet>

namespace DataGen {

namespace {

QStringList split(const char* utf8)
{
    // SkipEmptyParts drops empty entries, so doubled or trailing spaces in the literals never
    // produce empty words.
    return QString::fromUtf8(utf8).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Surnames roughly in order of frequency; the first ones are drawn more often.
const QStringList& surnames()
{
    // The list is built once on first use and reused. The two-character surnames at the end are
    // drawn least often.
    static const QStringList list = split("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 "
                                          "谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 "
                                          "董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 "
                                          "陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 "
                                          "邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 "
                                          "万 钱 严 覃 武 戴 莫 孔 向 汤 欧阳 "
                                          "司马 上官");
    return list;
}

const QStringList& givenCharacters()
{
    static const QStringList list = split(
        "伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 玉 萍 红 娥 玲 芬 燕 彬 鹏 "
        "辉 浩 宇 轩 子 涵 欣 怡 梓 萱 一 诺 依 晨 雨 思 博 文 泽 睿 嘉 佳 琪 瑞 俊 豪 宁 安 心 悦 可 馨 "
        "然 昊 天 逸 凯 鑫 彤 琳 雪 婷 晓 东 海 波 峰 阳 亮 建 国 志 永 春 秋 冬 梅 兰 竹 菊 云 飞 鸿 远 "
        "晴 乐 美 亦 诗 语 嫣 若 曦 铭 宸 皓 煜 航 哲 翔 熙 奕 辰 硕 楠 蕾 薇 颖 洁 倩 茜 丹 妍 璐 瑶");
    return list;
}

// The price range of each kind is in whole yuan. ChargeItems draws a price inside it and may add
// up to 90 fen.
struct ChargeKind
{
    const char* name;
    const char* unit;
    int lowYuan;
    int highYuan;
};

const ChargeKind kChargeKinds[] = {
    {"一对一课", "课时", 200, 400}, {"小班课", "课时", 80, 150}, {"学期班", "学期", 1800, 4800},
    {"月卡", "月", 600, 1500},      {"教材", "本", 30, 120},     {"考级费", "次", 150, 600},
    {"材料包", "套", 50, 300},      {"体验课", "次", 9, 49},     {"集训营", "期", 2000, 6000},
    {"报名费", "次", 50, 200},
};

} // namespace

// The distribution is built on every call. Both ends are included, so Between(r, 0, 9) < 7 holds
// for 7 of 10 values.
int Between(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

const QString& Pick(Random& random, const QStringList& list)
{
    // The list must not be empty. With an empty list the upper bound is -1, below the lower bound
    // of 0.
    return list.at(Between(random, 0, int(list.size()) - 1));
}

QString PersonName(Random& random)
{
    // The square favours the first, more frequent surnames.
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    // Because u is below 1, the index stays below the list's size. P(u² < x) = √x, so half of all
    // draws land in the first quarter of the list.
    const QString& surname = surnames().at(int(u * u * surnames().size()));
    QString name = surname + Pick(random, givenCharacters());
    // 7 of 10 names get a second given character, so names are two or three characters long, or
    // more with a two-character surname.
    if (Between(random, 0, 9) < 7)
        name += Pick(random, givenCharacters());
    return name;
}

QString MobileNumber(Random& random)
{
    // A "1" and a digit from 3 to 9 are followed by nine more digits, giving 11 in all, such as 13
    // followed by nine random digits.
    QString number = QStringLiteral("1") + QString::number(Between(random, 3, 9));
    for (int i = 0; i < 9; ++i)
        number += QChar(u'0' + Between(random, 0, 9));
    return number;
}

QString IdentityCardNumber(Random& random)
{
    static const QStringList regions =
        split("110105 310115 440106 440305 330106 320106 510107 420103 610113 430104");
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    // The birth date falls at most 13 × 365 days after the fixed start day.
    const QDate birth = QDate(2003, 1, 1).addDays(Between(random, 0, 13 * 365));
    // A 6-digit region, an 8-digit date and a 3-digit zero-padded sequence make the 17 digits that
    // the check loop reads.
    QString number = Pick(random, regions) + birth.toString(QStringLiteral("yyyyMMdd")) +
                     QStringLiteral("%1").arg(Between(random, 0, 999), 3, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (number.at(i).unicode() - u'0') * weights[i];
    // Each of the 17 digits is multiplied by its weight, and the sum modulo 11 picks a character
    // of checks. That character is a digit or 'X'.
    return number + QLatin1Char(checks[sum % 11]);
}

QString Address(Random& random)
{
    // Each city with districts of its own.
    static const QStringList cities =
        split("北京市:朝阳区,海淀区,东城区,西城区 上海市:浦东新区,徐汇区,静安区,闵行区 "
              "广州市:天河区,越秀区,海珠区,番禺区 "
              "深圳市:南山区,福田区,罗湖区,宝安区 杭州市:西湖区,上城区,拱墅区,滨江区 "
              "南京市:鼓楼区,玄武区,秦淮区,建邺区 "
              "成都市:武侯区,锦江区,青羊区,金牛区 武汉市:江汉区,武昌区,洪山区,江岸区 "
              "西安市:雁塔区,碑林区,新城区,未央区 "
              "长沙市:岳麓区,芙蓉区,天心区,开福区");
    static const QStringList roads =
        split("人民路 解放路 建设路 中山路 和平路 新华路 长江路 黄河路 文化路 学府路 青年路 光明街");
    // Each entry has the form "city:district,district,…". After the split, at(0) is the city and
    // at(1) holds its own districts, so a district always belongs to the chosen city.
    const QStringList city = Pick(random, cities).split(QLatin1Char(':'));
    return city.at(0) + Pick(random, city.at(1).split(QLatin1Char(','))) + Pick(random, roads) +
           QStringLiteral("%1号%2栋%3单元%4室")
               .arg(Between(random, 1, 999))
               .arg(Between(random, 1, 30))
               .arg(Between(random, 1, 6))
               .arg(Between(random, 1, 32) * 100 + Between(random, 1, 4));
}

// Twenty prefixes, each with a primary and a secondary school, give 40 schools.
QStringList Schools()
{
    QStringList out;
    for (const QString& prefix :
         split("阳光 育才 实验 启明 新华 光明 春蕾 希望 博雅 明德 文华 育英 东方 南湖 北苑 西城 滨江 "
               "师大附属 外国语 第一")) {
        out << prefix + QStringLiteral("小学") << prefix + QStringLiteral("中学");
    }
    return out;
}

// 6 primary grades × 6 classes plus 6 secondary grades × 4 classes gives 60 classes.
QStringList Classes()
{
    QStringList out;
    for (const QString& grade : split("一年级 二年级 三年级 四年级 五年级 六年级")) {
        for (int n = 1; n <= 6; ++n)
            out << QStringLiteral("%1(%2)班").arg(grade).arg(n);
    }
    for (const QString& grade : split("初一 初二 初三 高一 高二 高三")) {
        for (int n = 1; n <= 4; ++n)
            out << QStringLiteral("%1(%2)班").arg(grade).arg(n);
    }
    return out;
}

QStringList CourseContents()
{
    return split("钢琴 小提琴 古筝 吉他 架子鼓 声乐 书法 国画 素描 水彩 少儿英语 新概念英语 奥数 数学思维 "
                 "作文 阅读写作 "
                 "围棋 国际象棋 街舞 芭蕾 中国舞 拉丁舞 跆拳道 游泳 篮球 编程 机器人 科学实验 口才 播音主持");
}

// 7 days × 5 time slots gives 35 entries, such as "周一 08:30-10:00".
QStringList ClassTimes()
{
    QStringList out;
    for (const QString& day : split("周一 周二 周三 周四 周五 周六 周日")) {
        for (const QString& slot : split("08:30-10:00 10:15-11:45 14:00-15:30 16:30-18:00 18:30-20:00"))
            out << day + QLatin1Char(' ') + slot;
    }
    return out;
}

// 3 buildings × 4 floors × 4 rooms gives 48 rooms. Floor 2, room 3 becomes "A栋203".
QStringList ClassRooms()
{
    QStringList out;
    for (const QString& building : split("A栋 B栋 C栋")) {
        for (int floor = 1; floor <= 4; ++floor) {
            for (int room = 1; room <= 4; ++room)
                out << building + QString::number(floor * 100 + room);
        }
    }
    return out;
}

QStringList PaymentTypes()
{
    return split("现金 微信 支付宝 银行转账 刷卡");
}

QStringList ReceiptRemarks()
{
    return split("已开发票 分期付款 含教材费 续费 新生优惠 转班补差 老生推荐 团购优惠 退费重缴 暑期特惠");
}

// A name drawn twice is drawn again. The list keeps first-drawn order and always ends with exactly
// count names.
QStringList DistinctPeople(Random& random, int count)
{
    QStringList out;
    QSet<QString> seen;
    while (out.size() < count) {
        const QString name = PersonName(random);
        if (!seen.contains(name)) {
            seen.insert(name);
            out << name;
        }
    }
    return out;
}

QList<ChargeItem> ChargeItems(Random& random, int count)
{
    const QStringList courses = CourseContents();
    const QStringList levels =
        QStringList{QString()} + split("初级 中级 高级 一级 二级 三级 四级 五级 六级 七级 八级 九级 十级");
    const QStringList periods =
        QStringList{QString()} + split("（寒假） （暑期） （周末） （晚班） （线上）");
    const int kinds = int(std::size(kChargeKinds));
    // The code width is at least 5 digits and grows with count: 10000 gives "P00001", and 1000000
    // gives 7 digits.
    const int width = std::max(5, int(QString::number(count).size()));
    QList<ChargeItem> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Mixed radix: every course appears before any course repeats.
        int n = i;
        // There are 30 courses × 10 kinds × 14 levels (one of them empty) × 6 periods (one of them
        // empty), which is 25200 combinations. For example, i = 345 gives course 15, then n = 11
        // gives kind 1, then n = 1 gives level 1, and n = 0 leaves the period empty.
        const QString& course = courses.at(n % courses.size());
        n /= int(courses.size());
        const ChargeKind& kind = kChargeKinds[n % kinds];
        n /= kinds;
        const QString& level = levels.at(n % levels.size());
        n /= int(levels.size());
        const QString& period = periods.at(n % periods.size());
        n /= int(periods.size());
        ChargeItem item;
        item.code = QStringLiteral("P%1").arg(i + 1, width, 10, QLatin1Char('0'));
        // Once i runs past all 25200 combinations, the remaining n is above 0. A "（第n+1期）" suffix
        // is then added, which keeps the names distinct.
        item.name = course + QString::fromUtf8(kind.name) +
                    (level.isEmpty() ? QString() : QStringLiteral("·") + level) + period +
                    (n > 0 ? QStringLiteral("（第%1期）").arg(n + 1) : QString());
        item.unit = QString::fromUtf8(kind.unit);
        // Whole yuan mostly, sometimes with jiao (9.9, 45.5).
        item.priceFen = qint64(Between(random, kind.lowYuan, kind.highYuan)) * 100 +
                        (Between(random, 0, 4) == 0 ? Between(random, 1, 9) * 10 : 0);
        out << item;
    }
    return out;
}

} // namespace DataGen
