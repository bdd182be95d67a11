#pragma once

/// The tags of the main menu's entries, as set in MainFrm.ui; each handler
/// dispatches on the tags of its own menu.

/// "系统设置"
enum class SystemMenu
{
    Users = 1,         ///< "用户管理"
    EditPassword = 2,  ///< "修改密码"
    RestoreDB = 3,     ///< "还原数据"
    BackupFolder = 4,  ///< "打开备份目录"
    Translate = 5,     ///< "改变软件界面文字"
    Shortcut = 6,      ///< "创建桌面快捷方式"
    Calibrate = 7,     ///< "打印机校准"
};

/// The top-level entries of the menu bar.
enum class MainMenu
{
    Divider = 0,       ///< "|": does nothing
    SqlServer = 1,     ///< "远程连接"
    Logo = 2,          ///< "设置Logo"
    QRCode = 3,        ///< "设置二维码"
    Setting = 4,       ///< "抬头设置"
    Students = 5,      ///< "学生信息"
    Products = 6,      ///< "收费项目"
    Stat = 7,          ///< "收据统计"
};

/// "基础资料": the numbering scheme, then the eleven lookup lists in order.
enum class BaseDataMenu
{
    ReceiptNo = 1,     ///< "收据编号"
    School = 2,        ///< "学校信息"
    Grade = 3,         ///< "班级信息"
    Major = 4,         ///< "上课内容"
    Teacher = 5,       ///< "上课老师"
    Classtime = 6,     ///< "上课时间"
    Classroom = 7,     ///< "上课地点"
    Paytype = 8,       ///< "付款方式"
    Accountant = 9,    ///< "会计老师"
    Recheck = 10,      ///< "复核老师"
    Cashier = 11,      ///< "出纳老师"
    Remark = 12,       ///< "备注"
};

/// "帮助" and "计算器".
enum class HelperMenu
{
    Help = 2,          ///< "使用说明"
    HomePage = 3,      ///< the vendor's home page
    QQ = 4,            ///< QQ customer service
    WangWang = 5,      ///< WangWang customer service
    Calculator = 9,    ///< "计算器"
};
