-- The Pellora database. Text compares Latin letters without case, as the operators expect when they look up
-- "ABC" by typing "abc". Dates are YYYY-MM-DD text; a date column keeps TEXT affinity so that no date text is
-- ever turned into a number. Counters are never reused (AUTOINCREMENT).

-- The working lines and the saved lines share one column list in one order: lines move between the two tables with
-- "insert ... select *", which matches columns by position here.
CREATE TABLE x_djmxlsb (
  djh TEXT COLLATE NOCASE, khmc TEXT COLLATE NOCASE, khzjh TEXT COLLATE NOCASE, khdh TEXT COLLATE NOCASE,
  khdz TEXT COLLATE NOCASE, drq TEXT, jsr TEXT COLLATE NOCASE, spmc TEXT COLLATE NOCASE,
  spzjh TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, dj REAL, sl REAL, je REAL,
  ylk TEXT COLLATE NOCASE, ywy TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, jx TEXT COLLATE NOCASE,
  ph TEXT COLLATE NOCASE, zl TEXT COLLATE NOCASE, yxrq TEXT, djlx TEXT COLLATE NOCASE, pzwj TEXT COLLATE NOCASE,
  js REAL, ckdj TEXT COLLATE NOCASE, ckmc TEXT COLLATE NOCASE, zdjh TEXT COLLATE NOCASE,
  iid INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE TABLE x_djmxb (
  djh TEXT COLLATE NOCASE, khmc TEXT COLLATE NOCASE, khzjh TEXT COLLATE NOCASE, khdh TEXT COLLATE NOCASE,
  khdz TEXT COLLATE NOCASE, drq TEXT, jsr TEXT COLLATE NOCASE, spmc TEXT COLLATE NOCASE,
  spzjh TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, dj REAL, sl REAL, je REAL,
  ylk TEXT COLLATE NOCASE, ywy TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, jx TEXT COLLATE NOCASE,
  ph TEXT COLLATE NOCASE, zl TEXT COLLATE NOCASE, yxrq TEXT, djlx TEXT COLLATE NOCASE, pzwj TEXT COLLATE NOCASE,
  js REAL, ckdj TEXT COLLATE NOCASE, ckmc TEXT COLLATE NOCASE, zdjh TEXT COLLATE NOCASE,
  iid INTEGER  -- keeps the value the line had in the working table
);
CREATE INDEX x_djmxb_djh ON x_djmxb(djh);
CREATE INDEX x_djmxb_drq ON x_djmxb(drq);
CREATE INDEX x_djmxb_khmc ON x_djmxb(khmc);
CREATE INDEX x_djmxb_spmc ON x_djmxb(spmc);
-- The detail query finds the line last clicked again by its iid.
CREATE INDEX x_djmxb_iid ON x_djmxb(iid);

CREATE TABLE x_djhzb (
  djh TEXT COLLATE NOCASE, khmc TEXT COLLATE NOCASE, khzjh TEXT COLLATE NOCASE, khdh TEXT COLLATE NOCASE,
  khdz TEXT COLLATE NOCASE, drq TEXT, jsr TEXT COLLATE NOCASE, zsl REAL, zje REAL, ylk TEXT COLLATE NOCASE,
  ywy TEXT COLLATE NOCASE, djlx TEXT COLLATE NOCASE, zl TEXT COLLATE NOCASE, sgdh TEXT COLLATE NOCASE,
  dflxr TEXT COLLATE NOCASE, zjs REAL, zpzs REAL, djzs TEXT COLLATE NOCASE, psfs TEXT COLLATE NOCASE,
  dbfs TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX x_djhzb_djh ON x_djhzb(djh);
CREATE INDEX x_djhzb_drq ON x_djhzb(drq);
CREATE INDEX x_djhzb_khmc ON x_djhzb(khmc);

-- Two ledger rows with one product key are legitimate (one product from two manufacturers), so no unique index.
CREATE TABLE x_jxcb (
  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, jx TEXT COLLATE NOCASE,
  sl REAL, je REAL
);
CREATE INDEX x_jxcb_key ON x_jxcb(spmc, xhgg, dw, jx);

CREATE TABLE x_jyb (
  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, ph TEXT COLLATE NOCASE,
  pzwj TEXT COLLATE NOCASE, yxrq TEXT, iid INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX x_jyb_product ON x_jyb(spmc, xhgg, sccj);

-- pyzjh is the mnemonic code read character by character (or as the operator typed it), cyzjh the one read word
-- by word; customers, products and manufacturers are looked up by either.
CREATE TABLE x_khmcb (
  khmc TEXT COLLATE NOCASE, khdh TEXT COLLATE NOCASE, khdz TEXT COLLATE NOCASE, pyzjh TEXT COLLATE NOCASE,
  iid INTEGER PRIMARY KEY AUTOINCREMENT, cyzjh TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX x_khmcb_khmc ON x_khmcb(khmc);
CREATE INDEX x_khmcb_pyzjh ON x_khmcb(pyzjh);
CREATE INDEX x_khmcb_cyzjh ON x_khmcb(cyzjh);

CREATE TABLE x_spmcb (
  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, dj REAL, pyzjh TEXT COLLATE NOCASE,
  jx TEXT COLLATE NOCASE, ckdj TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, pzwj TEXT COLLATE NOCASE,
  bz TEXT COLLATE NOCASE, iid INTEGER PRIMARY KEY AUTOINCREMENT, cyzjh TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX x_spmcb_key ON x_spmcb(spmc, xhgg, sccj, dw);
CREATE INDEX x_spmcb_pyzjh ON x_spmcb(pyzjh);
CREATE INDEX x_spmcb_cyzjh ON x_spmcb(cyzjh);
CREATE INDEX x_spmcb_xhgg ON x_spmcb(xhgg);
-- The entry page's list of units reads every distinct unit after each save and line reset.
CREATE INDEX x_spmcb_dw ON x_spmcb(dw);

CREATE TABLE x_sccjb (
  sccj TEXT COLLATE NOCASE, pyzjh TEXT COLLATE NOCASE, iid INTEGER PRIMARY KEY AUTOINCREMENT,
  cyzjh TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX x_sccjb_sccj ON x_sccjb(sccj);
CREATE INDEX x_sccjb_pyzjh ON x_sccjb(pyzjh);
CREATE INDEX x_sccjb_cyzjh ON x_sccjb(cyzjh);

-- The pairs of neighbouring characters of every customer's and product's name (Latin letters in lower case), each
-- with the iid of its row: a part of a name typed in a lookup finds its names through them. Written with the names,
-- in the same transaction.
CREATE TABLE x_khszb (
  sz TEXT, iid INTEGER, PRIMARY KEY (sz, iid)
) WITHOUT ROWID;
CREATE INDEX x_khszb_iid ON x_khszb(iid);

CREATE TABLE x_spszb (
  sz TEXT, iid INTEGER, PRIMARY KEY (sz, iid)
) WITHOUT ROWID;
CREATE INDEX x_spszb_iid ON x_spszb(iid);

CREATE TABLE x_ckmcb (
  ckmc TEXT COLLATE NOCASE, iid INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE UNIQUE INDEX x_ckmcb_ckmc ON x_ckmcb(ckmc);

CREATE TABLE x_pzwjb (
  pzwjm TEXT COLLATE NOCASE, iid INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE UNIQUE INDEX x_pzwjb_pzwjm ON x_pzwjb(pzwjm);

-- mm holds a salted argon2id hash of the password, never the password itself.
CREATE TABLE zgxxb (
  zgxm TEXT COLLATE NOCASE, py TEXT COLLATE NOCASE, bz TEXT COLLATE NOCASE, mm TEXT,
  iid INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE UNIQUE INDEX zgxxb_py ON zgxxb(py);

-- Print staging: every value is already formatted text.
CREATE TABLE tb_khb (
  khmc TEXT, khdh TEXT, khdz TEXT, gsmc TEXT, jsr TEXT, drq TEXT, djh TEXT, gsdh TEXT, gsdz TEXT, ylk TEXT,
  ywy TEXT, jedx TEXT, zl TEXT, sgdh TEXT, dflxr TEXT, zjs TEXT, zpzs TEXT, zje TEXT, psfs TEXT, dbfs TEXT,
  djzs TEXT, dysj TEXT, zdjh TEXT, zsl TEXT, djlx TEXT
);

CREATE TABLE tb_mxb (
  djh TEXT, khmc TEXT, khzjh TEXT, khdh TEXT, khdz TEXT, drq TEXT, jsr TEXT, spmc TEXT, spzjh TEXT, xhgg TEXT,
  dw TEXT, dj TEXT, sl TEXT, je TEXT, jedx TEXT, ylk TEXT, ywy TEXT, sccj TEXT, jx TEXT, ph TEXT, zl TEXT,
  yxrq TEXT, pzwj TEXT, ckdj TEXT, zdjh TEXT, ckmc TEXT
);
CREATE INDEX tb_mxb_zdjh ON tb_mxb(zdjh);

-- Traceability codes. A code scanned for a working line is kept under the line's iid until the note is saved, then
-- under the saved line (djh, iid) with the note's date and type; xh orders the scans, and the movements in the order
-- they first happened (a re-save keeps the number of every code the note keeps). zsm is the code
-- (20 digits, or GS1 "01" GTIN "21" serial), xs its form, dys the packages it stands for, zx 1 for a case code,
-- cpm the product prefix or GTIN, ph and yxrq the batch and expiry a GS1 code carries.
CREATE TABLE x_zsmlsb (
  iid INTEGER, zsm TEXT, xs TEXT, dys REAL, zx INTEGER, cpm TEXT, ph TEXT, yxrq TEXT,
  xh INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE UNIQUE INDEX x_zsmlsb_zsm ON x_zsmlsb(zsm);
CREATE INDEX x_zsmlsb_iid ON x_zsmlsb(iid);
CREATE TABLE x_zsmb (
  djh TEXT COLLATE NOCASE, iid INTEGER, drq TEXT, djlx TEXT COLLATE NOCASE, zsm TEXT, xs TEXT, dys REAL, zx INTEGER,
  cpm TEXT, ph TEXT, yxrq TEXT, xh INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX x_zsmb_zsm ON x_zsmb(zsm);
CREATE INDEX x_zsmb_djh ON x_zsmb(djh);
-- The movements of the codes of notes cleared by date, kept under their numbers xh with what their lines told.
CREATE TABLE x_zsmqcb (
  xh INTEGER PRIMARY KEY, djh TEXT COLLATE NOCASE, drq TEXT, djlx TEXT COLLATE NOCASE, khmc TEXT COLLATE NOCASE,
  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, ph TEXT COLLATE NOCASE, yxrq TEXT,
  zsm TEXT, dys REAL
);
CREATE INDEX x_zsmqcb_zsm ON x_zsmqcb(zsm);
CREATE INDEX x_zsmqcb_drq ON x_zsmqcb(drq);
-- The product a prefix or GTIN belongs to, tied by its first accepted code.
CREATE TABLE x_zsmcpb (
  cpm TEXT, spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX x_zsmcpb_cpm ON x_zsmcpb(cpm);

-- The change history of the saved notes (修改记录), appended to and never changed: sj the time of the program's clock,
-- czyh and czy the operator's number and name, dz the action, djh the note (empty for a clearing or a setting), yy
-- the reason given, nr the changes (JSON), djzy the digest of the note as the action left it, zy the digest of the
-- entry and of the entry before it, so that an entry changed, removed or put in outside the program breaks the chain.
CREATE TABLE x_xgjl (
  id INTEGER PRIMARY KEY AUTOINCREMENT, sj TEXT, czyh TEXT, czy TEXT, dz TEXT, djh TEXT COLLATE NOCASE, yy TEXT,
  nr TEXT, djzy TEXT, zy TEXT
);
CREATE INDEX x_xgjl_djh ON x_xgjl(djh);
CREATE INDEX x_xgjl_sj ON x_xgjl(sj);

-- Business scope (经营类别): the categories a product belongs to and a buyer's licence allows, delivered with the
-- usual ones; the user may add.
CREATE TABLE x_jylbb (
  jylb TEXT COLLATE NOCASE, iid INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE UNIQUE INDEX x_jylbb_jylb ON x_jylbb(jylb);
INSERT INTO x_jylbb(jylb) VALUES ('化学药制剂'), ('抗生素制剂'), ('中成药'), ('中药饮片'), ('生物制品'), ('生化药品'),
  ('含特殊药品复方制剂'), ('冷藏冷冻药品'), ('体外诊断试剂'), ('医疗器械');
-- A customer's licences (客户资质): type, number, valid-until date (yyyy-MM-dd) and the categories of its business
-- scope joined by "、", empty for a licence that carries none.
CREATE TABLE x_khzzb (
  khmc TEXT COLLATE NOCASE, zzlx TEXT COLLATE NOCASE, zzbh TEXT COLLATE NOCASE, yxq TEXT, jyfw TEXT COLLATE NOCASE,
  iid INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX x_khzzb_khmc ON x_khzzb(khmc);
-- A product's category, by the product's key.
CREATE TABLE x_spjylb (
  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, sccj TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE,
  jylb TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX x_spjylb_key ON x_spjylb(spmc, xhgg, sccj, dw);

-- The outbound review (出库复核) of a saved outbound note, one at most a note: fhr and fhrbh the reviewer's name and
-- number, fhsj the time of the program's clock, zlzk the goods' condition (合格 or what the reviewer found).
CREATE TABLE x_ckfhb (
  djh TEXT COLLATE NOCASE, fhr TEXT, fhrbh TEXT, fhsj TEXT, zlzk TEXT
);
CREATE UNIQUE INDEX x_ckfhb_djh ON x_ckfhb(djh);

-- The stock of each batch (批号库存) of a product form: what the saved notes moved, as the ledger keeps the form's.
-- A batch is its number and expiry date (yyyy-MM-dd, empty for none).
CREATE TABLE x_phkcb (
  spmc TEXT COLLATE NOCASE, xhgg TEXT COLLATE NOCASE, dw TEXT COLLATE NOCASE, jx TEXT COLLATE NOCASE,
  ph TEXT COLLATE NOCASE, yxrq TEXT, sl REAL
);
CREATE UNIQUE INDEX x_phkcb_key ON x_phkcb(spmc, xhgg, dw, jx, ph, yxrq);
