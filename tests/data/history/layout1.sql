-- A price history in its first layout: listings keyed by their number, no index of titles.
CREATE TABLE listings(
 item TEXT PRIMARY KEY NOT NULL,
 title TEXT NOT NULL DEFAULT '',
 seller TEXT NOT NULL DEFAULT '',
 end_time TEXT NOT NULL DEFAULT '',
 currency TEXT NOT NULL DEFAULT '',
 status TEXT NOT NULL DEFAULT '');
CREATE TABLE points(
 id INTEGER PRIMARY KEY,
 item TEXT NOT NULL,
 ebay_time TEXT NOT NULL,
 price INTEGER NOT NULL,
 currency TEXT NOT NULL,
 bids INTEGER NOT NULL,
 high_bidder TEXT NOT NULL,
 quantity INTEGER NOT NULL,
 reserve TEXT NOT NULL,
 status TEXT NOT NULL);
CREATE INDEX points_by_item ON points(item, id);
INSERT INTO listings VALUES('2001','Brass ship telescope','sam_seller','2004-02-01 18:00:00','USD','ENDED');
INSERT INTO listings VALUES('2002','Pocket watch, silver','sam_seller','2004-03-01 18:00:00','USD','ACTIVE');
INSERT INTO points VALUES(1,'2001','2004-01-30 10:00:00',120000,'USD',2,'joe_bidder',1,'','ACTIVE');
INSERT INTO points VALUES(2,'2001','2004-02-01 17:59:00',455000,'USD',7,'ann_bidder',1,'','ACTIVE');
INSERT INTO points VALUES(3,'2001','2004-02-01 18:05:00',455000,'USD',7,'ann_bidder',1,'','ENDED');
INSERT INTO points VALUES(4,'2002','2004-02-20 09:00:00',90000,'USD',1,'joe_bidder',1,'','ACTIVE');
PRAGMA user_version = 1;
