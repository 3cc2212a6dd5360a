<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Probe</name>
    <message>
        <source>A</source>
        <translation>A qt_de_DE</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B qt_de_DE</translation>
    </message>
</context>
</TS>
