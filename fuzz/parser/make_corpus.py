#!/usr/bin/env python3
"""Writes the seed corpus: one realistic frame per message kind."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(destination, headers):
    text = "MESSAGE\ndestination:" + destination + "\n"
    text += "".join(f"{k}:{v}\n" for k, v in headers)
    return (text + "\n\0").encode("utf-8")


def alarm_fields(pins="101", guid="G-1", bed="Bed1", image="@help.png", blocks=None, ward="ICU",
                 severity="1", status="1", user="", action="", alarm_id="A1"):
    f = [""] * 42
    f[0], f[1], f[2], f[3], f[5] = pins, guid, bed, "12/12 10.00.00", image
    for b, (name, value, color, shown) in enumerate(blocks or [("SpO2", "85", "255", "1"), ("IMG", "x", "0", "1")]):
        f[6 + b * 5], f[7 + b * 5], f[9 + b * 5], f[10 + b * 5] = name, value, color, shown
    f[26], f[27], f[29], f[32], f[36], f[37] = ward, severity, status, user, action, alarm_id
    return "|".join(f) + "|"


def bed(i, name, status="100"):
    return f"{i}|{name}|||Ada|Byron|3|1||2|4||P-{i}|notes|MON-{i}|{status}|"


seeds = {
    "keepalive": frame("/topic/alarm", [("f", "1||||-1|0|||||")]),
    "alarm": frame("/topic/alarm", [("f", "0|" + alarm_fields()), ("alert", "Desaturation")]),
    "alarm_sys": frame("/topic/alarm", [("f", "0|" + alarm_fields(bed="SYSTEM01", severity="6", image="")),
                                        ("alert", "SYSTEM01 lost")]),
    "take_in_charge": frame("/topic/alarm", [("f", "1|101||A1^x^303^Mary^12/12 10:00|")]),
    "helpme_in_charge": frame("/topic/alarm", [("f", "1||help_me||||G-1^303,Mary^12/12 10:00^x^Bed1^A1|")]),
    "codeblue_in_charge": frame("/topic/alarm", [("f", "1||code_blue||||G-2^303,Mary^t^x^Bed2^A2|")]),
    "helpme": frame("/topic/alarm", [("f", "3|101,102|202,Anna|G-7^n^Bed1 East^10:00^n^A1|")]),
    "codeblue": frame("/topic/alarm", [("f", "14||202,Anna|G-8^n^Bed2^10:01^n^A2|")]),
    "status": frame("/topic/alarm", [("f", "7|101|A1|5|"), ("alert", "Apnea")]),
    "status_sys": frame("/topic/alarm", [("f", "7|999|A1|0|"), ("alert", "SYSTEM01")]),
    "pagers": frame("/topic/alarm", [("f", "8|x|x^P7^y#Bed1 A$Bed2,p^P8^#Bed1,Bed2,p^P9^#Bed1|Bed2|")]),
    "station_command": frame("/topic/alarm", [("f", "12|101|" + "|" * 42 + "2.4.1.0||1|30|6|10|")]),
    "alarm_list": frame("/topic/al101", [("f", "3|ICU|101||2|"),
                                         ("al0", " Desat |" + alarm_fields()),
                                         ("al1", "Apnea|" + alarm_fields(alarm_id="A2", severity="2"))]),
    "bed_list": frame("/topic/bed", [("f", "5|ICU|||3|"), ("bed0", bed(0, "Bed1")), ("bed1", bed(1, "Bed9", "500")),
                                     ("bed2", "2|Bed UNKNOWN|||"), ("bed3", "3|Bed3|||A|B|1|0||0|0||P|n|M|200")]),
    "device_list": frame("/topic/dev101", [("f", "2|B-1|Bed1||2|"), ("dev0", "B-1|Bed1|D1|Pump|100|||||||Y|P3|"),
                                           ("dev1", "B-1|Bed1|D2|Monitor|500|||||||N||")]),
    "real_time": frame("/topic/devDet", [("f", "1|B-1|TIN 1|D1|Monitor|100|||10:00:00|HR|72|ECG|bpm||SpO2|97|SpO2|%||Temp|36.5|")]),
    "real_time_empty": frame("/topic/devDet", [("f", "1|B-1|Bed1|D1|Monitor|100|||10:00:00|")]),
    "pumps": frame("/topic/pumpslist101", [("f", "103|ICU|||2|"), ("pump0", "B1|Bed1|2|Heparin|1|05|30"),
                                           ("pump1", "B2|Bed2|1|Insulin|0|10|00")]),
    "departments": frame("/topic/inst", [("f", "10||CARDIO,ICU|SE|")]),
    "pin": frame("/topic/inst", [("f", "11||4711|")]),
    "content_length": b"MESSAGE\ncontent-length:4\nf:7|101|A1|5|\n\nbody\x00\n",
}

os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(HERE, "corpus", name), "wb") as out:
        out.write(data)
