<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Probe</name>
    <message>
        <source>A</source>
        <translation>A de_DE</translation>
    </message>
</context>
<context>
    <name>norvane-core</name>
    <message>
        <source>Loading wallet...</source>
        <translation>Lade Brieftasche...</translation>
    </message>
</context>
</TS>
