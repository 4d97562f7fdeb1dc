#!/usr/bin/env python3
"""A street file through Python's osgeo.ogr (Debian's python3-gdal), with
the build's driver: every feature ogr.Open reads is the feature of
streetmap export's GeoJSON, field for field and vertex for vertex, and the
map_info row is export's map_info member.

Usage: gdal_driver_python_test.py STREETMAP EXAMPLES_DIR
(GDAL_DRIVER_PATH names the build's plugin directory)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from osgeo import ogr
except ImportError:
    print("python3-gdal is not installed (tools/packages.txt, group test)")
    sys.exit(77)

streetmap, examples = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()
try:
    for name in ("streets.txt", "mapinfo.txt"):
        shutil.copy(os.path.join(examples, name), work)
    street_file = os.path.join(work, "town.str")
    geojson = os.path.join(work, "town.geojson")
    subprocess.run([streetmap, "build", "streets.txt", "-i", "mapinfo.txt", "-o", street_file, "-a"],
                   cwd=work, check=True, stderr=subprocess.DEVNULL)
    subprocess.run([streetmap, "export", street_file, "-o", geojson], cwd=work, check=True)
    with open(geojson, encoding="utf-8") as text:
        exported = json.load(text)

    ogr.UseExceptions()
    dataset = ogr.Open(street_file)
    assert dataset.GetDriver().GetName() == "StreetFile", dataset.GetDriver().GetName()
    assert [dataset.GetLayer(i).GetName() for i in range(dataset.GetLayerCount())] == ["streets", "map_info"]
    streets = dataset.GetLayerByName("streets")
    assert streets.GetFeatureCount() == len(exported["features"])
    read = 0
    for feature, expected in zip(streets, exported["features"]):
        values = {key: feature.GetField(key) for key in feature.keys()}
        assert values == expected["properties"], (values, expected["properties"])
        geometry = feature.GetGeometryRef()
        points = [list(geometry.GetPoint_2D(i)) for i in range(geometry.GetPointCount())]
        assert points == expected["geometry"]["coordinates"], (points, expected["geometry"])
        assert feature.GetFID() == values["segment"]
        read += 1
    assert read == len(exported["features"]), read
    # Random reads: the last segment by its id.
    last = streets.GetFeature(read - 1)
    assert last.GetField("segment") == read - 1
    # The capabilities say what the layer does: a count at once unless
    # filtered, reads by id, no writing.
    assert streets.TestCapability(ogr.OLCRandomRead) and streets.TestCapability(ogr.OLCFastFeatureCount)
    assert not streets.TestCapability(ogr.OLCSequentialWrite) and not streets.TestCapability(ogr.OLCCreateField)
    names = [feature["properties"]["name"] for feature in exported["features"]]
    streets.SetAttributeFilter("name = 'MAIN ST'")
    assert not streets.TestCapability(ogr.OLCFastFeatureCount)
    assert streets.GetFeatureCount() == names.count("MAIN ST") > 0
    streets.SetAttributeFilter(None)

    row = next(iter(dataset.GetLayerByName("map_info")))
    info = exported["map_info"]
    assert row.GetField("title") == info["title"]
    for key, value in info.items():
        if key != "title":
            assert float(row.GetField(key)) == value, (key, row.GetField(key), value)
    print("%d features read as export wrote them" % read)
finally:
    shutil.rmtree(work)
